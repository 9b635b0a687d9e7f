#include "image/PixelTake.h"

#include "image/PixelOffer.h"
#include "image/ReaderMessage.h"
#include "platform/base/ChildMemory.h"
#include "platform/base/ReadCancel.h"
#include "platform/base/ReaderProcess.h"
#include "platform/base/SealedMemoryFile.h"
#include "platform/base/SizeLimits.h"
#include "platform/base/WholePages.h"

#include <algorithm>
#include <unistd.h>

namespace {
// Taken in parts (kPixelPart), several side by side, each given back by the reader once copied.
constexpr int kCopies = 4;
// No picture the reader may deliver is larger: 24 bits a pixel.
constexpr std::uint64_t kMaxEarlyBytes = std::uint64_t(kMaxImagePixels) * 3;

// Parts of a buffer from `from` on: they end where the reader's addresses cross a part's size, so
// each part it gives back frees whole huge pages, which this process may then take for the next.
// Counted from the buffer's start, whatever address a reader names.
struct Parts {
    Parts(std::uint64_t address, std::size_t from, std::size_t bytes)
        : from(from), bytes(bytes), lead(Lead(address)), firstEnd(std::min(bytes, BoundaryAfter(from)))
    {
    }
    long Count() const { return from >= bytes ? 0 : 1 + long((bytes - firstEnd + kPixelPart - 1) / kPixelPart); }
    std::size_t Start(long k) const { return k == 0 ? from : firstEnd + std::size_t(k - 1) * kPixelPart; }
    std::size_t End(long k) const { return k == 0 ? firstEnd : std::min(bytes, Start(k) + kPixelPart); }

    // The first boundary past offset, and the last at or before it (0 when none is).
    std::size_t BoundaryAfter(std::size_t offset) const
    {
        return offset < lead ? lead : lead + ((offset - lead) / kPixelPart + 1) * kPixelPart;
    }
    std::size_t BoundaryBefore(std::size_t offset) const
    {
        return offset < lead ? 0 : lead + (offset - lead) / kPixelPart * kPixelPart;
    }

    // From the buffer's start to the reader's first boundary.
    static std::size_t Lead(std::uint64_t address) { return std::size_t((kPixelPart - address % kPixelPart) % kPixelPart); }

    std::size_t from, bytes, lead, firstEnd;
};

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

CPixelTake::Early CPixelTake::TakeEarly(const std::vector<std::uint8_t>& bytes)
{
    CReaderMessage note(bytes);
    if (note.Get<std::uint32_t>() != kEarlyRowsMark)
        return Early::kNotANote;
    const auto address = note.Get<std::uint64_t>();
    const auto total = note.Get<std::uint64_t>();
    const auto finalBytes = note.Get<std::uint64_t>();
    if (note.Failed() || !NoteAddsUp(address, total, finalBytes))
        return Early::kRefused;
    m_early.address = address, m_early.bytes = std::size_t(total), m_early.noted = std::size_t(finalBytes);
    if (m_early.lost || CopiesRefused())
        return Early::kTaken;  // the reply says the rest; a memory file gives all of it
    if (!m_early.into && !(m_early.into = AllocatePixelBuffer(m_early.bytes))) {
        m_bOutOfMemory = true;
        return Early::kRefused;
    }
    // Whole parts, as the take after the reply goes on from there.
    const Parts parts(address, m_early.taken, m_early.bytes);
    const std::size_t upTo = finalBytes == total ? m_early.bytes : parts.BoundaryBefore(m_early.noted);
    while (m_early.taken < upTo) {
        if (CancelRaised()) {
            m_bCancelled = true;
            return Early::kRefused;
        }
        const std::size_t part = std::min(upTo, parts.BoundaryAfter(m_early.taken)) - m_early.taken;
        if (const int error = CopyPart(kEarlyBufferIndex, address, m_early.into.get(), m_early.taken, part)) {
            // A system that refuses copies refuses the first. Otherwise the buffer is gone, as a
            // decode that failed after noting rows frees it: the reply says why, and one that
            // offers this buffer is refused, as parts already given back cannot be had again.
            if (ChildMemoryRefused(error) && m_early.taken == 0)
                g_copiesRefused.store(true, std::memory_order_relaxed);
            else
                m_early.lost = true;
            m_early.into.reset();
            return Early::kTaken;
        }
        m_early.taken += part;
    }
    return Early::kTaken;
}

bool CPixelTake::NoteAddsUp(std::uint64_t address, std::uint64_t bytes, std::uint64_t finalBytes) const
{
    if (bytes == 0 || bytes > kMaxEarlyBytes || finalBytes > bytes)
        return false;
    // One buffer, its final bytes only ever growing.
    return m_early.bytes == 0 ||
           (address == m_early.address && bytes == m_early.bytes && finalBytes >= m_early.noted);
}

PixelBuffer CPixelTake::Take(CReaderMessage& message, std::size_t bytes)
{
    const auto address = message.Get<std::uint64_t>();
    const std::uint32_t index = m_nTaken++;
    if (message.Failed() || bytes == 0)
        return nullptr;
    // The buffer noted early, when the reply offers that one; its parts taken are not taken again.
    const bool noted = address == m_early.address && bytes == m_early.bytes;
    if (noted && m_early.lost)
        return nullptr;
    const bool early = noted && m_early.into;
    const std::size_t from = early ? m_early.taken : 0;
    PixelBuffer into = early ? std::move(m_early.into) : AllocatePixelBuffer(bytes);
    if (!into) {
        m_bOutOfMemory = true;
        return nullptr;
    }
    // Parts taken early are given back in the reader, also in its memory file: a read that
    // took some goes on copying, whatever another read found meanwhile.
    const bool byFile = CopiesRefused() && from == 0;
    const bool taken = byFile ? CopyFromFile(index, into.get(), bytes)
                              : CopyOut(index, address, into.get(), from, bytes) ||
                                    (CopiesRefused() && from == 0 && CopyFromFile(index, into.get(), bytes));
    return taken ? std::move(into) : nullptr;
}

bool CPixelTake::CopyOut(std::uint32_t index, std::uint64_t address, std::uint8_t* into, std::size_t from,
                         std::size_t bytes)
{
    std::atomic<int> failed{0};
    std::atomic<bool> cancelled{false};
    const Parts parts(address, from, bytes);
    const long count = parts.Count();
#pragma omp parallel for num_threads(kCopies) schedule(dynamic, 1) if (count > 1)
    for (long k = 0; k < count; ++k) {
        if (failed.load(std::memory_order_relaxed) != 0 || cancelled.load(std::memory_order_relaxed))
            continue;
        // The largest picture takes a second or more to copy; a cancel ends the read at once.
        if (CancelRaised()) {
            cancelled.store(true, std::memory_order_relaxed);
            continue;
        }
        const std::size_t offset = parts.Start(k);
        if (const int error = CopyPart(index, address, into, offset, parts.End(k) - offset))
            failed.store(error, std::memory_order_relaxed);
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

int CPixelTake::CopyPart(std::uint32_t index, std::uint64_t address, std::uint8_t* into, std::size_t offset,
                         std::size_t bytes)
{
    // The part's pages are faulted in whole before its copy: faulted one by one inside the
    // copies, side by side they contended, and one copy alone went faster.
    PopulateWholePages(into + offset, bytes);
    const int error = CopyChildMemory(m_reader.Pid(), address + offset, into + offset, bytes);
    if (!error)
        AskRelease(index, offset, bytes);
    NotePartCopied();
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
