#include "image/RadianceCodec.h"

#include "platform/base/HugePages.h"
#include "platform/base/WorkMeter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kReadBlock = std::size_t(8) << 20;
constexpr std::size_t kFirstGuess = std::size_t(1) << 20;

// Bytes from the stream's position to its end as the file is now; 0 when unknown (a pipe).
std::size_t RestOfFile(std::FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end > here ? std::size_t(end - here) : 0;
}

bool IsRunLengthStart(const std::uint8_t* b)
{
    return b[0] == 2 && b[1] == 2 && (b[2] & 0x80) == 0;
}

// Checks one channel run of a scanline; pos moves past it.
int ScanChannel(const std::uint8_t* bytes, std::size_t size, std::size_t& pos, int width)
{
    int filled = 0;
    while (filled < width) {
        if (size - pos < 2)
            return -4;
        const int count = bytes[pos];
        if (count > 128) {
            if (count - 128 > width - filled)
                return -5;
            filled += count - 128;
            pos += 2;
        } else {
            if (count == 0 || count > width - filled)
                return -6;
            if (size - pos < std::size_t(count) + 1)
                return -7;
            filled += count;
            pos += std::size_t(count) + 1;
        }
    }
    return 0;
}

// Decodes one checked channel run into every fourth byte of the row.
const std::uint8_t* DecodeChannel(const std::uint8_t* in, std::uint8_t* out, int width)
{
    std::uint8_t* const end = out + std::size_t(width) * 4;
    while (out < end) {
        const int count = *in++;
        if (count > 128) {
            const std::uint8_t value = *in++;
            for (int k = count - 128; k > 0; --k, out += 4)
                *out = value;
        } else {
            for (int k = count; k > 0; --k, out += 4)
                *out = *in++;
        }
    }
    return in;
}

}  // namespace

void EncodeRleChannel(const std::uint8_t* bytes, int count, std::vector<std::uint8_t>& out)
{
    int cur = 0;
    while (cur < count) {
        int begin = cur, run = 0, previous = 0;
        while (run < 4 && begin < count) {
            begin += run;
            previous = run;
            run = 1;
            while (begin + run < count && run < 127 && bytes[begin + run] == bytes[begin])
                ++run;
        }
        if (previous > 1 && previous == begin - cur) {
            out.push_back(std::uint8_t(128 + previous));
            out.push_back(bytes[cur]);
            cur = begin;
        }
        while (cur < begin) {
            const int k = std::min(begin - cur, 128);
            out.push_back(std::uint8_t(k));
            out.insert(out.end(), bytes + cur, bytes + cur + k);
            cur += k;
        }
        if (run >= 4) {
            out.push_back(std::uint8_t(128 + run));
            out.push_back(bytes[begin]);
            cur += run;
        }
    }
}

void EncodeRleScanline(const std::uint8_t* rgbe, int width, std::vector<std::uint8_t>& out,
                       std::vector<std::uint8_t>& scratch)
{
    out.push_back(2);
    out.push_back(2);
    out.push_back(std::uint8_t(width >> 8));
    out.push_back(std::uint8_t(width & 255));
    scratch.resize(std::size_t(width));
    for (int c = 0; c < 4; ++c) {
        for (int x = 0; x < width; ++x)
            scratch[x] = rgbe[std::size_t(x) * 4 + c];
        EncodeRleChannel(scratch.data(), width, out);
    }
}

PixelBuffer AllocateRadiancePixels(int width, int height)
{
    return AllocatePixelBuffer(std::size_t(width) * std::size_t(height) * 4);
}

// Copied, never mapped: a file shortened while it is read then reads short, which the scan
// reports, where a mapping would fault on its missing pages. False when the meter stopped it.
bool RadiancePixelStream::ReadRest(std::FILE* file, std::size_t limit)
{
    std::size_t capacity = std::min(limit, std::max(RestOfFile(file), kFirstGuess));
    m_buffer = NewPixelBuffer(capacity);
    m_size = 0;
    for (;;) {
        const std::size_t want = std::min(kReadBlock, capacity - m_size);
        const std::size_t got = std::fread(m_buffer.get() + m_size, 1, want, file);
        m_size += got;
        if (m_meter && !m_meter->Charge(got))
            return false;
        if (got < want || m_size == limit)
            break;
        if (m_size < capacity)
            continue;
        // Full as sized: more only when the file grew or its size was unknown.
        const int next = std::fgetc(file);
        if (next == EOF)
            break;
        capacity = std::min(limit, capacity * 2);
        PixelBuffer larger = NewPixelBuffer(capacity);
        std::memcpy(larger.get(), m_buffer.get(), m_size);
        m_buffer = std::move(larger);
        m_buffer[m_size++] = std::uint8_t(next);
    }
    m_bytes = m_buffer.get();
    return true;
}

int RadiancePixelStream::Load(std::FILE* file, int width, int height)
{
    m_width = width;
    m_height = height;
    m_rowStarts.clear();
    m_meter = CurrentWorkMeter();
    if (m_meter)
        m_meter->AllowPicture(std::size_t(width) * std::size_t(height));
    const std::size_t flatBytes = std::size_t(width) * std::size_t(height) * 4;
    // A literal costs one count byte per data byte at worst, so a run-length file never
    // needs more than 4 + 8 * width bytes a row; anything after that is not pixel data.
    const std::size_t limit =
        RadianceUsesRunLength(width) ? std::size_t(height) * (4 + 8 * std::size_t(width)) : flatBytes;
    if (m_meter)  // the bytes read, then each run-length row decoded
        m_meter->ExpectWork(std::min(limit, RestOfFile(file)) + (RadianceUsesRunLength(width) ? flatBytes : 0));
    if (!ReadRest(file, limit))
        return kStopped;
    if (!RadianceUsesRunLength(width)) {
        m_flatFromRow = 0;
        m_flatOffset = 0;
        return m_size < flatBytes ? -1 : 0;
    }
    return Scan();
}

int RadiancePixelStream::Scan()
{
    const std::size_t size = m_size;
    std::size_t pos = 0;
    m_rowStarts.reserve(std::size_t(m_height));
    for (int row = 0; row < m_height; ++row) {
        if (size - pos < 4)
            return -1;
        const std::uint8_t* start = m_bytes + pos;
        if (!IsRunLengthStart(start)) {
            // Not a scanline start: these bytes are the first pixel of flat data to the end.
            m_flatFromRow = row;
            m_flatOffset = pos;
            const std::size_t needed = std::size_t(m_height - row) * std::size_t(m_width) * 4;
            return size - pos < needed ? -2 : 0;
        }
        if (((start[2] << 8) | start[3]) != m_width)
            return -3;
        m_rowStarts.push_back(pos);
        pos += 4;
        for (int c = 0; c < 4; ++c)
            if (const int result = ScanChannel(m_bytes, size, pos, m_width))
                return result;
    }
    m_flatFromRow = m_height;
    return 0;
}

bool RadiancePixelStream::Decode(std::uint8_t* destination) const
{
    const std::size_t rowBytes = std::size_t(m_width) * 4;
    const int codedRows = int(m_rowStarts.size());
#pragma omp parallel for schedule(dynamic, 16)
    for (int row = 0; row < codedRows; ++row) {
        // Rows after a stop are skipped: the loop cannot be left early.
        if (m_meter && !m_meter->Charge(rowBytes))
            continue;
        const std::uint8_t* in = m_bytes + m_rowStarts[row] + 4;
        std::uint8_t* out = destination + std::size_t(row) * rowBytes;
        for (int c = 0; c < 4; ++c)
            in = DecodeChannel(in, out + c, m_width);
    }
    if (m_meter && m_meter->Stopped())
        return false;
    if (m_flatFromRow < m_height)
        std::memcpy(destination + std::size_t(m_flatFromRow) * rowBytes, m_bytes + m_flatOffset,
                    std::size_t(m_height - m_flatFromRow) * rowBytes);
    return true;
}

PixelBuffer RadiancePixelStream::TakeFlatPixels()
{
    const std::size_t flatBytes = std::size_t(m_width) * std::size_t(m_height) * 4;
    if (m_flatFromRow != 0 || m_flatOffset != 0 || m_size != flatBytes || m_bytes != m_buffer.get())
        return nullptr;
    m_bytes = nullptr;
    m_size = 0;
    return std::move(m_buffer);
}
