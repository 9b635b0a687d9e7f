#include "platform/kit/codecs/tiff/KitTiffDirectoryChain.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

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

}  // namespace

int KitWalkTiffDirectories(KitSource& source, int wanted, int& found)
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
        // A next offset cut off by the end of the file ends the chain, as it does for libtiff.
        const std::uint64_t nextAt = offset + format.CountBytes() + entries * format.EntryBytes();
        if (found < wanted && !reader.Field(nextAt, format.OffsetBytes(), format.bigEndian, offset))
            offset = 0;
    }
    return KIT_OK;
}
