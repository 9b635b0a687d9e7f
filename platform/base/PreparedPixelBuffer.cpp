#include "platform/base/PreparedPixelBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {
constexpr std::size_t kStep = std::size_t(4) << 20;

// Faults in [data, data + bytes) for writing; false when the system has no memory for it.
bool FaultIn(std::uint8_t* data, std::size_t bytes)
{
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t last = (from + bytes) & ~(page - 1);
    if (last <= first)
        return true;
    if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A kernel older than 5.14: one write a page does the same.
    for (std::uintptr_t at = first; at < last; at += page)
        *reinterpret_cast<volatile std::uint8_t*>(at) = 0;
    return true;
}
}  // namespace

bool CPreparedPixelBuffer::Begin(std::size_t capacity, std::size_t ready)
{
    if (m_bBegun || capacity == 0)
        return false;
    m_bBegun = true;
    m_buffer = AllocatePixelBuffer(capacity);
    if (!m_buffer)
        return false;
    m_nCapacity = capacity;
    m_nReadyTarget = std::min({ready, capacity, kMaxReady});
    return true;
}

bool CPreparedPixelBuffer::PrepareSome()
{
    if (!m_buffer || m_nReady >= m_nReadyTarget)
        return false;
    const std::size_t step = std::min(kStep, m_nReadyTarget - m_nReady);
    if (!FaultIn(m_buffer.get() + m_nReady, step)) {
        m_nReadyTarget = m_nReady;  // short of memory: the copy faults in the rest, or fails there
        return false;
    }
    m_nReady += step;
    return m_nReady < m_nReadyTarget;
}

PixelBuffer CPreparedPixelBuffer::Claim(std::size_t bytes, std::size_t& readyBytes)
{
    readyBytes = 0;
    // Half of it or more: a 24-bit picture in room foreseen for 32 bits, say.
    if (!m_buffer || bytes > m_nCapacity || bytes < m_nCapacity / 2) {
        m_buffer.reset();
        return nullptr;
    }
    readyBytes = std::min(bytes, m_nReady);
    m_nCapacity = m_nReady = m_nReadyTarget = 0;
    return std::move(m_buffer);
}
