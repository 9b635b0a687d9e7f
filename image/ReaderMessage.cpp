/*
 * Writes each byte string behind its 64-bit length and reads every value back through the single
 * bounds check in Take, so once any read runs short the message stays failed and all later reads
 * yield zeros or empty strings.
 */
#include "image/ReaderMessage.h"

void CReaderMessage::PutBytes(const void* data, std::size_t size)
{
    Put<std::uint64_t>(size);
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

// Compares size with what remains instead of adding it to m_nRead, so no forged size can wrap past
// the end; a message already failed refuses every later take.
bool CReaderMessage::Take(void* out, std::size_t size)
{
    if (m_bFailed || size > m_bytes.size() - m_nRead) {
        m_bFailed = true;
        return false;
    }
    std::memcpy(out, m_bytes.data() + m_nRead, size);
    m_nRead += size;
    return true;
}

std::vector<std::uint8_t> CReaderMessage::GetBytes(std::size_t maxSize)
{
    const auto size = Get<std::uint64_t>();
    // maxSize caps what a forged length can make this allocate, and the length must also fit in
    // what remains.
    if (m_bFailed || size > maxSize || size > m_bytes.size() - m_nRead) {
        m_bFailed = true;
        return {};
    }
    std::vector<std::uint8_t> bytes(m_bytes.begin() + std::ptrdiff_t(m_nRead),
                                    m_bytes.begin() + std::ptrdiff_t(m_nRead + size));
    m_nRead += size;
    return bytes;
}

std::string CReaderMessage::GetString(std::size_t maxSize)
{
    const auto bytes = GetBytes(maxSize);
    return std::string(bytes.begin(), bytes.end());
}
