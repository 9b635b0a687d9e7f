#pragma once
// One message between the program and a reader process: plain values and byte strings in a
// fixed order, host byte order (both ends are the same build). Reading never passes the end:
// a message cut short or forged reads as failed, and every value read after that is zero.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class CReaderMessage {
public:
    CReaderMessage() = default;
    explicit CReaderMessage(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    template <class T>
    void Put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), p, p + sizeof value);
    }
    void PutBytes(const void* data, std::size_t size);
    void PutString(const std::string& text) { PutBytes(text.data(), text.size()); }

    template <class T>
    T Get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (!Take(&value, sizeof value))
            value = T{};
        return value;
    }
    // At most maxSize bytes; a longer string fails the message.
    std::vector<std::uint8_t> GetBytes(std::size_t maxSize);
    std::string GetString(std::size_t maxSize);

    bool Failed() const { return m_bFailed; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    bool Take(void* out, std::size_t size);

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_nRead = 0;
    bool m_bFailed = false;
};
