/*
 * Opens a path for reading only when it names a regular file. The shared helper opens it
 * non-blocking, so a FIFO or device name cannot stall the open, and rejects anything fstat does
 * not report as regular. It then switches the descriptor back to blocking before handing it out.
 * The public calls differ only in what they return: a descriptor, a stdio stream that owns it, or
 * just whether it opened. Failures are noted against the caller's path after earlier notes are
 * cleared.
 */
#include "platform/base/RegularFile.h"

#include "platform/base/FileFailure.h"
#include "platform/base/GrantedFile.h"

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Returns a blocking descriptor on a regular file, or -1.
int OpenRegularDescriptor(const std::string& path)
{
    ClearFileFailure();
    if (path.empty()) {
        errno = ENOENT;
        NoteFileFailure(FileProblem::kMissing, path);
        return -1;
    }
    // An empty result from OpenablePath is treated as a permission refusal and noted as
    // kNotReadable with EACCES.
    const std::string openable = OpenablePath(path);
    if (openable.empty()) {
        errno = EACCES;
        NoteFileFailure(FileProblem::kNotReadable, path);
        return -1;
    }
    // O_NONBLOCK keeps the open itself from waiting on a FIFO with no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(openable.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        NoteFileErrno(errno, path, false);
        return -1;
    }
    struct stat st {};
    // fstat on the open descriptor checks the very file that was opened, not whatever the name
    // points to later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        NoteFileFailure(FileProblem::kNotRegular, path);
        errno = EINVAL;
        return -1;
    }
    // Clearing O_NONBLOCK gives callers ordinary blocking reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

int OpenRegularFileDescriptor(const std::string& path)
{
    return OpenRegularDescriptor(path);
}

std::FILE* OpenRegularFile(const std::string& path)
{
    const int fd = OpenRegularDescriptor(path);
    if (fd < 0)
        return nullptr;
    // On success the stream owns fd and fclose closes it; on failure fd is closed here.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

bool IsReadableRegularFile(const std::string& path)
{
    const int fd = OpenRegularDescriptor(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

SmallFileRead ReadSmallRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = OpenRegularFile(path);
    if (!file)
        return SmallFileRead::kCannotOpen;
    // Grown as bytes arrive: a small file costs its own size, not the limit.
    constexpr std::size_t kChunk = 64 * 1024;
    bytes.clear();
    std::size_t read = 0;
    bool failed = false;
    // The buffer is capped at maxBytes + 1, so one byte past the limit reveals a larger file.
    // Example with maxBytes 100000: the first pass sizes it to 65536 and the second to 100001. A
    // 100001-byte file fills it, the loop ends and kTooLarge is returned.
    while (read <= maxBytes) {
        bytes.resize(std::min(read + kChunk, maxBytes + 1));
        const std::size_t got = std::fread(bytes.data() + read, 1, bytes.size() - read, file);
        read += got;
        // A short read ends the loop, and ferror tells a read error from the end of the file.
        if (got == 0 || read < bytes.size()) {
            failed = std::ferror(file) != 0;
            if (failed)
                NoteFileErrno(errno != 0 ? errno : EIO, path, false);
            break;
        }
    }
    std::fclose(file);
    // The vector is trimmed to what was actually read, also on error or when the file is too
    // large.
    bytes.resize(read);
    if (failed)
        return SmallFileRead::kCannotRead;
    if (read <= maxBytes)
        return SmallFileRead::kRead;
    NoteFileFailure(FileProblem::kTooLarge, path);
    return SmallFileRead::kTooLarge;
}
