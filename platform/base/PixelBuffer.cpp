#include "platform/base/PixelBuffer.h"

#include "platform/base/HugePages.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {
std::atomic<bool> g_shared{false};
// Smaller buffers are not worth a file of their own.
constexpr std::size_t kSharedFrom = std::size_t(1) << 20;
constexpr unsigned kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
}  // namespace

PixelBuffer AllocateSharedPixelBuffer(std::size_t bytes)
{
    const int fd = ::memfd_create("halvora-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return nullptr;
    // Populated at once: faulting a memory file in page by page costs more than filling it.
    void* data = ::ftruncate(fd, off_t(bytes)) == 0
                     ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0)
                     : MAP_FAILED;
    if (data == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    AdviseHugePages(data, bytes);  // only where the kernel gives memory files huge pages
    PixelRelease release;
    release.mappedBytes = bytes;
    release.fd = fd;
    return PixelBuffer(static_cast<std::uint8_t*>(data), release);
}

void PixelRelease::operator()(std::uint8_t* pixels) const
{
    if (mappedBytes == 0) {
        delete[] pixels;
        return;
    }
    ::munmap(pixels, mappedBytes);
    if (fd >= 0)
        ::close(fd);
}

PixelBuffer AllocatePixelBuffer(std::size_t bytes)
{
    if (bytes >= kSharedFrom && g_shared.load(std::memory_order_relaxed))
        if (PixelBuffer shared = AllocateSharedPixelBuffer(bytes))
            return shared;
    PixelBuffer buffer(new (std::nothrow) std::uint8_t[bytes]);
    if (buffer)
        AdviseHugePages(buffer.get(), bytes);
    return buffer;
}

std::unique_ptr<std::uint8_t[]> ToPlainArray(PixelBuffer buffer, std::size_t bytes)
{
    if (!buffer || buffer.get_deleter().mappedBytes == 0)
        return std::unique_ptr<std::uint8_t[]>(buffer.release());
    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[bytes]);
    if (copy)
        std::memcpy(copy.get(), buffer.get(), bytes);
    return copy;
}

void AllocatePixelsInSharedMemory()
{
    g_shared.store(true, std::memory_order_relaxed);
}

int TakeSealedPixelFile(PixelBuffer& buffer, std::size_t bytes)
{
    PixelRelease& release = buffer.get_deleter();
    if (!buffer || release.fd < 0 || bytes == 0 || bytes > release.mappedBytes)
        return -1;
    const int fd = ::dup(release.fd);
    if (fd < 0)
        return -1;
    buffer.reset();  // unmapped: a file mapped for writing cannot be sealed against writes
    if (::ftruncate(fd, off_t(bytes)) != 0 || ::fcntl(fd, F_ADD_SEALS, kSeals) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool HasPixelFileSeals(int fd)
{
    const int seals = ::fcntl(fd, F_GET_SEALS);
    return seals >= 0 && (unsigned(seals) & kSeals) == kSeals;
}
