/*
 * Writer and receiver sides of a pixel buffer passed between processes as a sealed memory file.
 * The writer gets the buffer from AllocateSharedPixelBuffer and fills it with MoveIn, which gives
 * up the source's whole pages chunk by chunk. It then hands the buffer to TakeSealedPixelFile for
 * the descriptor. The receiver checks the seals and size, then maps the file privately.
 */
#include "platform/base/SharedBuffer.h"

#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kMoveChunk = std::size_t(8) << 20;

std::uintptr_t PageSize()
{
    // Read once and reused. Page sizes are powers of two, which the masks below rely on.
    static const std::uintptr_t size = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    return size;
}
}  // namespace

bool CSharedBuffer::Create(std::size_t bytes)
{
    m_buffer = AllocateSharedPixelBuffer(bytes);
    // m_nSize stays 0 when allocation fails, so Size always matches the buffer.
    m_nSize = m_buffer ? bytes : 0;
    return bool(m_buffer);
}

void CSharedBuffer::MoveIn(std::size_t offset, std::uint8_t* source, std::size_t bytes)
{
    const std::uintptr_t page = PageSize();
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t chunk = bytes - done < kMoveChunk ? bytes - done : kMoveChunk;
        std::memcpy(m_buffer.get() + offset + done, source + done, chunk);
        done += chunk;
        // Only whole pages inside the source: whatever shares a page with it stays untouched.
        const auto first = (reinterpret_cast<std::uintptr_t>(source) + done - chunk + page - 1) & ~(page - 1);
        const auto last = (reinterpret_cast<std::uintptr_t>(source) + done) & ~(page - 1);
        const auto start = reinterpret_cast<std::uintptr_t>(source);
        if (last > first && first >= start)
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
}

int CSharedBuffer::Seal()
{
    return TakeSealedPixelFile(m_buffer, m_nSize);
}

PixelBuffer CSharedBuffer::MapSealed(int fd, std::size_t bytes)
{
    struct stat st {};
    // A zero size is refused because mmap cannot map zero bytes.
    if (!HasPixelFileSeals(fd) || ::fstat(fd, &st) != 0 || std::size_t(st.st_size) != bytes || bytes == 0)
        return nullptr;
    // Mapped read-only first, so that populating it shares the pages instead of copying them;
    // a write copies only the page it touches.
    void* data = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED)
        return nullptr;
    // Write access is added only after population. The mapping is private, so writes never reach
    // the file or the sender.
    if (::mprotect(data, bytes, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(data, bytes);
        return nullptr;
    }
    PixelRelease release;
    release.mappedBytes = bytes;
    // The mapped length travels with the buffer for its release.
    return PixelBuffer(static_cast<std::uint8_t*>(data), release);
}
