#include "platform/kit/codecs/tiff/KitTiffDirectoryChain.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/kit/KitError.h"

namespace {

// Field sizes of classic TIFF and of BigTIFF.
struct ChainFormat {
    bool bigEndian = false;
    bool big = false;
    std::uint64_t CountBytes() const { return big ? 8 : 2; }
    std::uint64_t EntryBytes() const { return big ? 20 : 12; }
    std::uint64_t OffsetBytes() const { return big ? 8 : 4; }
};

class ChainReader {
public:
    explicit ChainReader(KitSource& source) : m_source(source) {}

    // An unsigned field of `bytes` bytes at `offset`; false when it is not all in the file.
    bool Field(std::uint64_t offset, std::uint64_t bytes, bool bigEndian, std::uint64_t& value)
    {
        std::uint8_t raw[8];
        if (offset > m_source.Size() || bytes > m_source.Size() - offset || !m_source.Seek(offset) ||
            m_source.Read(raw, bytes) != bytes)
            return false;
        value = 0;
        for (std::uint64_t i = 0; i < bytes; ++i)
            value |= std::uint64_t(raw[bigEndian ? bytes - 1 - i : i]) << (8 * i);
        return true;
    }

private:
    KitSource& m_source;
};

// The byte order, the variant and the first directory's offset.
bool ReadHeader(ChainReader& reader, ChainFormat& format, std::uint64_t& first)
{
    std::uint64_t order = 0, version = 0;
    if (!reader.Field(0, 2, false, order) || (order != 0x4949 && order != 0x4D4D))
        return false;
    format.bigEndian = order == 0x4D4D;
    if (!reader.Field(2, 2, format.bigEndian, version) || (version != 42 && version != 43))
        return false;
    format.big = version == 43;
    return reader.Field(format.big ? 8 : 4, format.OffsetBytes(), format.bigEndian, first);
}

// Bytes of one value of a TIFF field type; unknown types count one byte.
std::uint64_t TypeBytes(std::uint64_t type)
{
    switch (type) {
    case 3: case 8: return 2;                    // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;  // RATIONAL, SRATIONAL, DOUBLE, 64-bit
    default: return 1;
    }
}

}  // namespace

int KitWalkTiffDirectories(KitSource& source, int wanted, int& found, std::uint64_t* lastOffset)
{
    found = 0;
    wanted = std::clamp(wanted, 0, kKitTiffMaxPages);
    ChainReader reader(source);
    ChainFormat format;
    std::uint64_t offset = 0;
    if (!ReadHeader(reader, format, offset))
        return KIT_ERR_CORRUPT;
    std::unordered_set<std::uint64_t> seen;
    while (offset != 0 && found < wanted) {
        std::uint64_t entries = 0;
        if (!seen.insert(offset).second || !reader.Field(offset, format.CountBytes(), format.bigEndian, entries) ||
            entries > 0xFFFF)
            return KIT_ERR_CORRUPT;
        ++found;
        if (lastOffset)
            *lastOffset = offset;
        // A next offset cut off by the end of the file ends the chain, as it does for libtiff.
        const std::uint64_t nextAt = offset + format.CountBytes() + entries * format.EntryBytes();
        if (found < wanted && !reader.Field(nextAt, format.OffsetBytes(), format.bigEndian, offset))
            offset = 0;
    }
    return KIT_OK;
}

int KitCheckTiffDirectoryValues(KitSource& source, std::uint64_t offset, std::uint64_t* valueBytes)
{
    ChainReader reader(source);
    ChainFormat format;
    std::uint64_t first = 0, entries = 0;
    if (!ReadHeader(reader, format, first) || !reader.Field(offset, format.CountBytes(), format.bigEndian, entries))
        return KIT_ERR_CORRUPT;
    const std::uint64_t fieldBytes = format.big ? 8 : 4;
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = offset + format.CountBytes() + i * format.EntryBytes();
        std::uint64_t type = 0, count = 0;
        if (!reader.Field(entry + 2, 2, format.bigEndian, type) ||
            !reader.Field(entry + 4, fieldBytes, format.bigEndian, count))
            return KIT_ERR_CORRUPT;
        // Counts are at most 2^64 / 8: no product or sum below can wrap past the file's size.
        total += std::min(count, source.Size() + 1) * TypeBytes(type);
        if (total > source.Size())
            return KIT_ERR_UNSUPPORTED;
    }
    if (valueBytes)
        *valueBytes = total;
    return KIT_OK;
}

int KitGetTiffFirstPageBits(KitSource& source, int& bitsPerPixel)
{
    constexpr std::uint64_t kBitsPerSampleTag = 258, kSamplesPerPixelTag = 277;
    ChainReader reader(source);
    ChainFormat format;
    std::uint64_t offset = 0, entries = 0;
    if (!ReadHeader(reader, format, offset) || !reader.Field(offset, format.CountBytes(), format.bigEndian, entries))
        return KIT_ERR_CORRUPT;
    const std::uint64_t fieldBytes = format.OffsetBytes();
    std::uint64_t bitsPerSample = 1, samples = 1;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = offset + format.CountBytes() + i * format.EntryBytes();
        std::uint64_t tag = 0, type = 0, count = 0;
        if (!reader.Field(entry, 2, format.bigEndian, tag) || !reader.Field(entry + 2, 2, format.bigEndian, type) ||
            !reader.Field(entry + 4, fieldBytes, format.bigEndian, count))
            return KIT_ERR_CORRUPT;
        if ((tag != kBitsPerSampleTag && tag != kSamplesPerPixelTag) || count == 0 || (type != 3 && type != 4))
            continue;
        // The first value: in the entry when all values fit there, else where the entry points.
        std::uint64_t at = entry + 4 + fieldBytes;
        if (count > fieldBytes / TypeBytes(type) && !reader.Field(at, fieldBytes, format.bigEndian, at))
            return KIT_ERR_CORRUPT;
        std::uint64_t value = 0;
        if (!reader.Field(at, TypeBytes(type), format.bigEndian, value))
            return KIT_ERR_CORRUPT;
        (tag == kBitsPerSampleTag ? bitsPerSample : samples) = std::min<std::uint64_t>(value, 0xFFFF);
    }
    bitsPerPixel = int(bitsPerSample * samples);
    return KIT_OK;
}
