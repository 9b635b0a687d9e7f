#pragma once
// Program side of a reader's offered buffers (PixelOffer.h): each is copied straight from the
// reader's memory into a new buffer of the program's own, part by part, telling the reader what
// it may give back as it goes, so a picture is held about once across both processes; a cancel
// stops it between parts. Parts the reader notes final before its reply are copied while it
// decodes on, and serve only a buffer the reply offers at that same address and size. Where this
// system refuses copies from another process, the buffers come as sealed memory files instead,
// and every later read asks for them that way at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/PixelBuffer.h"

class CReaderMessage;
class CReaderProcess;
class CReadCancel;

class CPixelTake {
public:
    CPixelTake(CReaderProcess& reader, std::shared_ptr<CReadCancel> cancel);
    ~CPixelTake();  // closes the memory files received
    CPixelTake(const CPixelTake&) = delete;
    CPixelTake& operator=(const CPixelTake&) = delete;

    enum class Early { kNotANote, kTaken, kRefused };
    // A message before the reply: a note of rows final, whose new whole parts are copied now
    // (kTaken; a buffer gone meanwhile is left to the reply), or one that does not add up, or
    // whose copy was cancelled (kRefused); any other message is left alone (kNotANote).
    Early TakeEarly(const std::vector<std::uint8_t>& bytes);

    // The next offered buffer, whose size the caller read from the message and checked: its
    // address is read from the message. Null when the bytes cannot be had.
    PixelBuffer Take(CReaderMessage& message, std::size_t bytes);
    // True when a Take failed for want of memory here.
    bool OutOfMemory() const { return m_bOutOfMemory; }
    // True when a Take stopped because the read was cancelled while it copied.
    bool Cancelled() const { return m_bCancelled; }

    // Makes every read take its buffers as memory files, as a system that refuses copies does.
    static void RefuseCopiesForTesting(bool refuse);
    // Called after each part of a buffer is copied (from several threads at once); empty: none.
    static void AfterEachPartForTesting(std::function<void()> hook);

private:
    // Copies [from, bytes) of the buffer at address into `into`, from a whole number of parts.
    bool CopyOut(std::uint32_t index, std::uint64_t address, std::uint8_t* into, std::size_t from, std::size_t bytes);
    // One part; 0 or the errno.
    int CopyPart(std::uint32_t index, std::uint64_t address, std::uint8_t* into, std::size_t offset,
                 std::size_t bytes);
    bool NoteAddsUp(std::uint64_t address, std::uint64_t bytes, std::uint64_t finalBytes) const;
    bool CopyFromFile(std::uint32_t index, std::uint8_t* into, std::size_t bytes);
    bool CancelRaised() const;
    static void NotePartCopied();  // for the test hook
    void AskRelease(std::uint32_t index, std::size_t offset, std::size_t bytes);

    CReaderProcess& m_reader;
    std::shared_ptr<CReadCancel> m_cancel;
    std::uint32_t m_nTaken = 0;
    bool m_bOutOfMemory = false;
    bool m_bCancelled = false;
    bool m_bFilesAsked = false;
    std::vector<int> m_files;

    // What was taken early: where it lies in the reader, and how much of it is here.
    struct EarlyBuffer {
        std::uint64_t address = 0;
        std::size_t bytes = 0;
        std::size_t noted = 0;  // final in the reader
        std::size_t taken = 0;  // copied here
        bool lost = false;      // gone from the reader before it was all copied
        PixelBuffer into;
    } m_early;
};
