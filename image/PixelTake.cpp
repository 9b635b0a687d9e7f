#include "image/PixelTake.h"

#include "image/PixelOffer.h"
#include "image/ReaderMessage.h"
#include "platform/base/ChildMemory.h"
#include "platform/base/PreparedPixelBuffer.h"
#include "platform/base/ReaderProcess.h"
#include "platform/base/SealedMemoryFile.h"

#include <algorithm>
#include <unistd.h>

namespace {
// Taken in parts of this size, each given back by the reader once copied.
constexpr std::size_t kPart = std::size_t(8) << 20;
// Into pages already faulted in, copies run side by side in smaller parts; into fresh pages one
// copy alone went faster than several contending for them.
constexpr std::size_t kReadyPart = std::size_t(4) << 20;
constexpr int kReadyCopies = 4;

std::atomic<bool> g_copiesRefused{false};
std::atomic<bool> g_refusedForTesting{false};

bool CopiesRefused()
{
    return g_copiesRefused.load(std::memory_order_relaxed) || g_refusedForTesting.load(std::memory_order_relaxed);
}
}  // namespace

CPixelTake::CPixelTake(CReaderProcess& reader, std::shared_ptr<CReadCancel> cancel, CPreparedPixelBuffer* prepared)
    : m_reader(reader), m_cancel(std::move(cancel)), m_prepared(prepared)
{
}

CPixelTake::~CPixelTake()
{
    for (const int fd : m_files)
        ::close(fd);
}

void CPixelTake::RefuseCopiesForTesting(bool refuse)
{
    g_refusedForTesting.store(refuse, std::memory_order_relaxed);
}

PixelBuffer CPixelTake::Take(CReaderMessage& message, std::size_t bytes)
{
    const auto address = message.Get<std::uint64_t>();
    const std::uint32_t index = m_nTaken++;
    if (message.Failed() || bytes == 0)
        return nullptr;
    std::size_t readyBytes = 0;
    PixelBuffer into = m_prepared ? m_prepared->Claim(bytes, readyBytes) : nullptr;
    m_prepared = nullptr;  // one picture's room: later buffers are others
    if (!into)
        into = AllocatePixelBuffer(bytes);
    if (!into) {
        m_bOutOfMemory = true;
        return nullptr;
    }
    const bool taken = CopiesRefused() ? CopyFromFile(index, into.get(), bytes)
                                       : CopyOut(index, address, into.get(), bytes, readyBytes) ||
                                             (CopiesRefused() && CopyFromFile(index, into.get(), bytes));
    return taken ? std::move(into) : nullptr;
}

bool CPixelTake::CopyOut(std::uint32_t index, std::uint64_t address, std::uint8_t* into, std::size_t bytes,
                         std::size_t readyBytes)
{
    std::atomic<int> failed{0};
    const long readyParts = long((readyBytes + kReadyPart - 1) / kReadyPart);
#pragma omp parallel for num_threads(kReadyCopies) schedule(dynamic, 1) if (readyParts > 1)
    for (long k = 0; k < readyParts; ++k) {
        const std::size_t offset = std::size_t(k) * kReadyPart;
        if (failed.load(std::memory_order_relaxed) != 0)
            continue;
        if (const int error = CopyPart(index, address, into, offset, std::min(kReadyPart, readyBytes - offset)))
            failed.store(error, std::memory_order_relaxed);
    }
    for (std::size_t done = readyBytes; done < bytes && failed.load() == 0;) {
        const std::size_t part = std::min(kPart, bytes - done);
        failed = CopyPart(index, address, into, done, part);
        done += part;
    }
    if (const int error = failed.load()) {
        if (ChildMemoryRefused(error))
            g_copiesRefused.store(true, std::memory_order_relaxed);
        return false;
    }
    return true;
}

int CPixelTake::CopyPart(std::uint32_t index, std::uint64_t address, std::uint8_t* into, std::size_t offset,
                         std::size_t bytes)
{
    const int error = CopyChildMemory(m_reader.Pid(), address + offset, into + offset, bytes);
    if (error == 0)
        AskRelease(index, offset, bytes);
    return error;
}

void CPixelTake::AskRelease(std::uint32_t index, std::size_t offset, std::size_t bytes)
{
    CReaderMessage ask;
    ask.Put(PixelAsk::kRelease);
    ask.Put(index);
    ask.Put<std::uint64_t>(offset);
    ask.Put<std::uint64_t>(bytes);
    m_reader.Advise(ask.Bytes());
}

bool CPixelTake::CopyFromFile(std::uint32_t index, std::uint8_t* into, std::size_t bytes)
{
    if (!m_bFilesAsked) {
        m_bFilesAsked = true;
        CReaderMessage ask;
        ask.Put(PixelAsk::kFiles);
        std::vector<std::uint8_t> answer;
        if (!m_reader.Send(ask.Bytes(), {}) || !m_reader.Receive(answer, m_files, m_cancel))
            return false;
    }
    return index < m_files.size() && CopySealedMemoryFile(m_files[index], into, bytes);
}
