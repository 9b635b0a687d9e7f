#pragma once
// Bytes handed from a reader process to the program without a copy: an anonymous memory file
// the reader fills, then seals against any change of size or content before it passes the
// descriptor on. The receiver checks the seals and the size before it maps the pages, so a
// reader that misbehaves can neither pull pages away under the program nor change them later.

#include <cstddef>
#include <cstdint>

#include "platform/base/PixelBuffer.h"

class CSharedBuffer {
public:
    // Writer side: a new memory file of `bytes` bytes, mapped for writing; false when that fails.
    bool Create(std::size_t bytes);
    std::uint8_t* Data() { return m_buffer.get(); }
    std::size_t Size() const { return m_nSize; }
    // Copies `bytes` from source into the buffer at offset and gives the source's whole pages
    // back to the system as they are copied, so a large picture is never held twice. The source
    // must not be read afterwards.
    void MoveIn(std::size_t offset, std::uint8_t* source, std::size_t bytes);
    // Unmaps the writer's pages and seals the file; the descriptor to pass on (the caller's to
    // close), or -1.
    int Seal();

    // Receiver side: the pages of a sealed memory file of exactly `bytes` bytes, writable by the
    // receiver alone (its writes stay private); null, closing nothing, when the file is not
    // sealed or its size differs.
    static PixelBuffer MapSealed(int fd, std::size_t bytes);

private:
    PixelBuffer m_buffer;
    std::size_t m_nSize = 0;
};
