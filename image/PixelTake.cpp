#include "image/PixelTake.h"

#include "image/PixelOffer.h"
#include "image/ReaderMessage.h"
#include "platform/base/ChildMemory.h"
#include "platform/base/ReadCancel.h"
#include "platform/base/ReaderProcess.h"
#include "platform/base/SealedMemoryFile.h"
#include "platform/base/WholePages.h"

#include <algorithm>
#include <unistd.h>

namespace {
// Taken in parts of this size, several side by side, each given back by the reader once copied.
constexpr std::size_t kPart = std::size_t(4) << 20;
constexpr int kCopies = 4;

std::atomic<bool> g_copiesRefused{false};
std::atomic<bool> g_refusedForTesting{false};
std::function<void()> g_afterEachPartForTesting;

bool CopiesRefused()
{
    return g_copiesRefused.load(std::memory_order_relaxed) || g_refusedForTesting.load(std::memory_order_relaxed);
}
}  // namespace

CPixelTake::CPixelTake(CReaderProcess& reader, std::shared_ptr<CReadCancel> cancel)
    : m_reader(reader), m_cancel(std::move(cancel))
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

void CPixelTake::AfterEachPartForTesting(std::function<void()> hook)
{
    g_afterEachPartForTesting = std::move(hook);
}

PixelBuffer CPixelTake::Take(CReaderMessage& message, std::size_t bytes)
{
    const auto address = message.Get<std::uint64_t>();
    const std::uint32_t index = m_nTaken++;
    if (message.Failed() || bytes == 0)
        return nullptr;
    PixelBuffer into = AllocatePixelBuffer(bytes);
    if (!into) {
        m_bOutOfMemory = true;
        return nullptr;
    }
    const bool taken = CopiesRefused() ? CopyFromFile(index, into.get(), bytes)
                                       : CopyOut(index, address, into.get(), bytes) ||
                                             (CopiesRefused() && CopyFromFile(index, into.get(), bytes));
    return taken ? std::move(into) : nullptr;
}

bool CPixelTake::CopyOut(std::uint32_t index, std::uint64_t address, std::uint8_t* into, std::size_t bytes)
{
    // Each part's pages are faulted in whole before its copy: faulted one by one inside the
    // copies, side by side they contended, and one copy alone went faster.
    std::atomic<int> failed{0};
    std::atomic<bool> cancelled{false};
    const long parts = long((bytes + kPart - 1) / kPart);
#pragma omp parallel for num_threads(kCopies) schedule(dynamic, 1) if (parts > 1)
    for (long k = 0; k < parts; ++k) {
        if (failed.load(std::memory_order_relaxed) != 0 || cancelled.load(std::memory_order_relaxed))
            continue;
        // The largest picture takes a second or more to copy; a cancel ends the read at once.
        if (CancelRaised()) {
            cancelled.store(true, std::memory_order_relaxed);
            continue;
        }
        const std::size_t offset = std::size_t(k) * kPart;
        const std::size_t part = std::min(kPart, bytes - offset);
        PopulateWholePages(into + offset, part);
        if (const int error = CopyChildMemory(m_reader.Pid(), address + offset, into + offset, part))
            failed.store(error, std::memory_order_relaxed);
        else
            AskRelease(index, offset, part);
        NotePartCopied();
    }
    if (cancelled.load()) {
        m_bCancelled = true;
        return false;
    }
    if (const int error = failed.load()) {
        if (ChildMemoryRefused(error))
            g_copiesRefused.store(true, std::memory_order_relaxed);
        return false;
    }
    return true;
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
    if (index >= m_files.size())
        return false;
    const bool copied = !CancelRaised() && CopySealedMemoryFile(m_files[index], into, bytes, [this] {
        NotePartCopied();
        return !CancelRaised();
    });
    m_bCancelled = !copied && CancelRaised();
    return copied;
}

bool CPixelTake::CancelRaised() const
{
    return m_cancel && m_cancel->Cancelled();
}

void CPixelTake::NotePartCopied()
{
    if (g_afterEachPartForTesting)
        g_afterEachPartForTesting();
}
