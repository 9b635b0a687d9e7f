#include "platform/kit/codecs/jpeg/KitJpegScan.h"

#include <algorithm>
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

// Walks the marker structure from SOI to EOI: entropy-coded bytes, and the work of the scans.
struct StreamCounts {
    std::uint64_t entropyBytes = 0;
    std::uint64_t scanWork = 0;
};

// A scan header's components times its spectral band; the stream is left after the header.
bool ReadScanHeader(ByteStream& stream, std::uint32_t length, std::uint64_t& work)
{
    const int components = stream.Next();
    if (components <= 0 || length < 6u + 2u * std::uint32_t(components) || !stream.Skip(2u * std::uint32_t(components)))
        return false;
    const int start = stream.Next(), end = stream.Next();
    if (end == kEnd || !stream.Skip(length - 5u - 2u * std::uint32_t(components)))
        return false;
    const int band = end >= start ? std::min(end - start + 1, 64) : 1;
    work += std::uint64_t(components) * std::uint64_t(band);
    return true;
}

StreamCounts CountStream(KitSource& source, std::uint64_t enoughBytes, std::uint64_t enoughWork)
{
    const std::uint64_t start = source.Position();
    ByteStream stream(source);
    StreamCounts counts;
    int marker = stream.Next() == 0xFF ? MarkerCode(stream) : kEnd;
    if (marker != 0xD8)
        marker = kEnd;
    else
        marker = stream.Next() == 0xFF ? MarkerCode(stream) : kEnd;
    while (marker != kEnd && marker != 0xD9 && counts.scanWork < enoughWork) {
        if (!HasNoLength(marker)) {
            const int high = stream.Next(), low = stream.Next();
            const int length = high << 8 | low;
            if (low == kEnd || length < 2)
                break;
            if (marker == 0xDA ? !ReadScanHeader(stream, std::uint32_t(length), counts.scanWork)
                               : !stream.Skip(std::uint32_t(length - 2)))
                break;
        }
        if (marker == 0xDA) {
            marker = CountScan(stream, counts.entropyBytes, enoughBytes);
            continue;
        }
        // Anything between segments is not ours to judge; the decoder reports it.
        int byte;
        while ((byte = stream.Next()) != kEnd && byte != 0xFF) {
        }
        marker = byte == kEnd ? kEnd : MarkerCode(stream);
    }
    source.Seek(start);
    return counts;
}

}  // namespace

std::uint64_t KitJpegEntropyCodedBytes(KitSource& source, std::uint64_t enough)
{
    return CountStream(source, enough, UINT64_MAX).entropyBytes;
}

std::uint64_t KitJpegScanWork(KitSource& source, std::uint64_t enough)
{
    return CountStream(source, UINT64_MAX, enough).scanWork;
}
