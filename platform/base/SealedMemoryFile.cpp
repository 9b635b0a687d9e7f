/*
 * Moves a buffer into an anonymous memory file and copies it back out. The writer copies in chunks
 * with pwrite and gives up each chunk's whole source pages once it is written. It then adds seals
 * against shrinking, growing, writing and further sealing. The reader requires all those seals and
 * a regular file of exactly the expected size, then copies it out chunk by chunk with pread.
 * PassAll retries calls interrupted by a signal and fails on any zero or negative result.
 */
#include "platform/base/SealedMemoryFile.h"

#include "platform/base/WholePages.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Both directions work in 8 MiB chunks, so at most one chunk of the source is held twice, and the
// reader's callback runs once per chunk.
constexpr std::size_t kChunk = std::size_t(8) << 20;
constexpr unsigned kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

// Calls step(done) (a pread or pwrite of what is left) until all bytes have passed; false on an
// error or an early end.
template <class Step>
bool PassAll(std::size_t bytes, Step step)
{
    for (std::size_t done = 0; done < bytes;) {
        const ssize_t passed = step(done);
        if (passed < 0 && errno == EINTR)
            continue;
        // A zero result is an early end of file and is treated like an error.
        if (passed <= 0)
            return false;
        done += std::size_t(passed);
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
        const std::size_t chunk = std::min(bytes - done, kChunk);
        const bool written = PassAll(chunk, [&](std::size_t part) {
            return ::pwrite(fd, source + done + part, chunk - part, off_t(done + part));
        });
        if (!written) {
            ::close(fd);
            return -1;
        }
        // A chunk's source pages are given up only after the chunk reached the file; partial pages
        // at either end stay.
        ReleaseWholePages(source + done, chunk);
        done += chunk;
    }
    if (::fcntl(fd, F_ADD_SEALS, kSeals) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool CopySealedMemoryFile(int fd, std::uint8_t* into, std::size_t bytes, const std::function<bool()>& afterEachPart)
{
    const int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat st {};
    // Requiring every seal, F_SEAL_SEAL included, means size and content cannot change after this
    // check.
    if (seals < 0 || (unsigned(seals) & kSeals) != kSeals || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        std::size_t(st.st_size) != bytes)
        return false;
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t chunk = std::min(bytes - done, kChunk);
        const bool read = PassAll(chunk, [&](std::size_t part) {
            return ::pread(fd, into + done + part, chunk - part, off_t(done + part));
        });
        done += chunk;
        // Example: a 20 MiB copy runs the callback three times, after the 8, 8 and 4 MiB parts.
        if (!read || (afterEachPart && !afterEachPart()))
            return false;
    }
    return true;
}
