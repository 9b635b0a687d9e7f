/*
 * Copies another process's memory with process_vm_readv, looping until every byte has arrived.
 */
#include "platform/base/ChildMemory.h"

#include <cerrno>
#include <sys/uio.h>

int CopyChildMemory(int pid, std::uint64_t address, std::uint8_t* into, std::size_t bytes)
{
    std::size_t done = 0;
    while (done < bytes) {
        // Each pass asks for the rest, since one call may copy only part of the range.
        iovec local{into + done, bytes - done};
        iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address + done)), bytes - done};
        const ssize_t got = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A read of zero bytes would otherwise loop forever.
        if (got == 0)
            return EFAULT;
        done += std::size_t(got);
    }
    return 0;
}

bool ChildMemoryRefused(int error)
{
    return error == EPERM || error == EACCES || error == ENOSYS;
}
