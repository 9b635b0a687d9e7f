#include "platform/base/SealedMemoryFile.h"

#include "platform/base/PageRelease.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kChunk = std::size_t(8) << 20;
constexpr unsigned kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

bool WriteAll(int fd, const std::uint8_t* data, std::size_t bytes, std::size_t offset)
{
    for (std::size_t done = 0; done < bytes;) {
        const ssize_t wrote = ::pwrite(fd, data + done, bytes - done, off_t(offset + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += std::size_t(wrote);
    }
    return true;
}
}  // namespace

int MoveIntoSealedMemoryFile(std::uint8_t* source, std::size_t bytes)
{
    const int fd = ::memfd_create("halvora-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t chunk = bytes - done < kChunk ? bytes - done : kChunk;
        if (!WriteAll(fd, source + done, chunk, done)) {
            ::close(fd);
            return -1;
        }
        ReleaseWholePages(source + done, chunk);
        done += chunk;
    }
    if (::fcntl(fd, F_ADD_SEALS, kSeals) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool CopySealedMemoryFile(int fd, std::uint8_t* into, std::size_t bytes)
{
    const int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat st {};
    if (seals < 0 || (unsigned(seals) & kSeals) != kSeals || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        std::size_t(st.st_size) != bytes)
        return false;
    for (std::size_t done = 0; done < bytes;) {
        const ssize_t got = ::pread(fd, into + done, bytes - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}
