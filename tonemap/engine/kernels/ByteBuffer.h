#pragma once
// A whole-picture byte buffer left uninitialised: the operators write every byte before
// they read it, and zeroing hundreds of megabytes on one thread costs more than the work.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/base/HugePages.h"

class ByteBuffer {
public:
    ByteBuffer() = default;
    // Throws std::bad_alloc when memory runs out.
    explicit ByteBuffer(std::size_t size) : m_data(new std::uint8_t[size])
    {
        AdviseHugePages(m_data.get(), size);
    }

    std::uint8_t* data() { return m_data.get(); }
    const std::uint8_t* data() const { return m_data.get(); }
    std::uint8_t& operator[](std::size_t i) { return m_data[i]; }
    std::uint8_t operator[](std::size_t i) const { return m_data[i]; }
    void Free() { m_data.reset(); }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
};
