#pragma once
// Reader side of handing a reply's large buffers (pictures, RAW pixels) to the program. The reply
// names each buffer by its size and address; the buffers stay where they lie while the program
// copies them into memory of its own (platform/base/ChildMemory.h), and the reader gives back
// each part the program says it has taken. Where the program's system refuses such copies, it
// asks for the buffers as sealed memory files instead. The reader serves the program's asks until
// the program hangs up.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CReaderMessage;

// What the program asks of a reader after its reply.
enum class PixelAsk : std::uint32_t {
    kRelease = 1,  // buffer index, offset, bytes: taken, the reader may give those pages back
    kFiles = 2,    // every offered buffer as a sealed memory file, in one message, in order
};

class CPixelOffer {
public:
    // Puts the size of `bytes` bytes at data in the message, and their address when there are any;
    // they must stay allocated until Serve returns.
    void Put(CReaderMessage& message, std::uint8_t* data, std::size_t bytes);
    // Answers the program's asks on socket until the program hangs up.
    void Serve(int socket);

private:
    void Release(CReaderMessage& ask);
    void SendFiles(int socket);

    std::vector<std::pair<std::uint8_t*, std::size_t>> m_buffers;
};
