#include "platform/kit/codecs/jpeg/KitJpegScan.h"

#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kEnd = -1;

class ByteStream {
public:
    explicit ByteStream(KitSource& source) : m_source(source), m_buffer(kBufferSize) {}

    int Next()
    {
        if (m_next == m_size) {
            m_size = m_source.Read(m_buffer.data(), m_buffer.size());
            m_next = 0;
            if (m_size == 0)
                return kEnd;
        }
        return m_buffer[m_next++];
    }

    bool Skip(std::uint32_t count)
    {
        for (; count > 0; --count)
            if (Next() == kEnd)
                return false;
        return true;
    }

private:
    KitSource& m_source;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_next = 0;
    std::size_t m_size = 0;
};

bool IsRestart(int marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

bool HasNoLength(int marker)
{
    return marker == 0xD8 || marker == 0x01 || IsRestart(marker);
}

// The marker code after a 0xFF (fill bytes skipped), kEnd at the end of the data.
int MarkerCode(ByteStream& stream)
{
    int code;
    do
        code = stream.Next();
    while (code == 0xFF);
    return code;
}

// Counts entropy-coded bytes up to the next marker that is not a restart; returns that marker,
// or kEnd once the count reaches enough.
int CountScan(ByteStream& stream, std::uint64_t& count, std::uint64_t enough)
{
    while (count < enough) {
        const int byte = stream.Next();
        if (byte == kEnd)
            return kEnd;
        if (byte != 0xFF) {
            ++count;
            continue;
        }
        const int code = MarkerCode(stream);
        if (code == 0x00)
            ++count;
        else if (!IsRestart(code))
            return code;
    }
    return kEnd;
}

}  // namespace

std::uint64_t KitJpegEntropyCodedBytes(KitSource& source, std::uint64_t enough)
{
    const std::uint64_t start = source.Position();
    ByteStream stream(source);
    std::uint64_t count = 0;
    int marker = stream.Next() == 0xFF ? MarkerCode(stream) : kEnd;
    if (marker != 0xD8)
        marker = kEnd;
    else
        marker = stream.Next() == 0xFF ? MarkerCode(stream) : kEnd;
    while (marker != kEnd && marker != 0xD9) {
        if (!HasNoLength(marker)) {
            const int high = stream.Next(), low = stream.Next();
            if (low == kEnd || (high << 8 | low) < 2 || !stream.Skip(std::uint32_t((high << 8 | low) - 2)))
                break;
        }
        if (marker == 0xDA) {
            marker = CountScan(stream, count, enough);
            continue;
        }
        // Anything between segments is not ours to judge; the decoder reports it.
        int byte;
        while ((byte = stream.Next()) != kEnd && byte != 0xFF) {
        }
        marker = byte == kEnd ? kEnd : MarkerCode(stream);
    }
    source.Seek(start);
    return count;
}
