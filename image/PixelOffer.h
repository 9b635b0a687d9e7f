#pragma once
// Reader side of handing a reply's large buffers (pictures, RAW pixels) to the program. The reply
// names each buffer by its size and address; the buffers stay where they lie while the program
// copies them into memory of its own (platform/base/ChildMemory.h), and the reader gives back
// each part the program says it has taken. Where the program's system refuses such copies, it
// asks for the buffers as sealed memory files instead. The reader serves the program's asks until
// the program hangs up.
//
// Rows a decoder reports final (platform/kit/KitFinalRows.h) are noted to the program while the
// decode goes on, part by part, so that it copies them meanwhile; the program takes the rest
// once the reply offers that same buffer, and drops what it took early otherwise.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/kit/KitFinalRows.h"

class CReaderMessage;

// What the program asks of a reader after its reply.
enum class PixelAsk : std::uint32_t {
    kRelease = 1,  // buffer index, offset, bytes: taken, the reader may give those pages back
    kFiles = 2,    // every offered buffer as a sealed memory file, in one message, in order
};

// The buffer index a release names for the buffer noted early.
constexpr std::uint32_t kEarlyBufferIndex = 0xFFFFFFFF;
// A note before the reply: the mark, then the buffer's address, its size and its bytes final.
constexpr std::uint32_t kEarlyRowsMark = 0x48524557;  // "HREW"
// Buffers are copied and given back in parts of this size, early ones as they become final.
constexpr std::size_t kPixelPart = std::size_t(4) << 20;

class CPixelOffer final : public KitFinalRowsListener {
public:
    explicit CPixelOffer(int socket) : m_socket(socket) {}

    // Notes each further part the first block reported becomes final, and gives back what the
    // program has taken of it meanwhile.
    void RowsFinal(const std::uint8_t* block, std::size_t blockBytes, std::size_t finalBytes) override;
    // Puts the size of `bytes` bytes at data in the message, and their address when there are any;
    // they must stay allocated until Serve returns.
    void Put(CReaderMessage& message, std::uint8_t* data, std::size_t bytes);
    // Answers the program's asks until the program hangs up.
    void Serve();

private:
    using Buffer = std::pair<std::uint8_t*, std::size_t>;
    void NoteEarly(std::size_t finalBytes);
    void TakeAsksWaiting();
    void Release(CReaderMessage& ask, bool duringDecode);
    void SendFiles();

    int m_socket;
    std::vector<Buffer> m_buffers;
    Buffer m_early{nullptr, 0};
    std::size_t m_nEarlyNoted = 0;
};
