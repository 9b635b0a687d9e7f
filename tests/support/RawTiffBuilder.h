#pragma once
// Builds small little-endian TIFF structures for the RAW tests: directories of entries with
// their out-of-line data laid out after them.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RawTiffBuilder {
public:
    enum Type : std::uint16_t { BYTE = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, UNDEFINED = 7, SRATIONAL = 10 };

    struct Entry {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        std::vector<std::uint8_t> data;  // the value bytes
        int pointsTo = -1;               // LONG offset of another directory (index) or blob
    };
    struct Directory {
        std::vector<Entry> entries;
        int next = -1;  // index of the directory chained after this one
    };

    static std::vector<std::uint8_t> Shorts(std::initializer_list<unsigned> values)
    {
        std::vector<std::uint8_t> b;
        for (unsigned v : values)
            b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8));
        return b;
    }
    static std::vector<std::uint8_t> Longs(std::initializer_list<std::int64_t> values)
    {
        std::vector<std::uint8_t> b;
        for (std::int64_t v : values)
            for (int i = 0; i < 4; ++i)
                b.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
        return b;
    }
    static std::vector<std::uint8_t> Text(const std::string& s)
    {
        std::vector<std::uint8_t> b(s.begin(), s.end());
        b.push_back(0);
        return b;
    }

    // Directory indexes: 0 is the first directory; an entry with pointsTo = k holds the
    // offset of directory k (or of blob k - 1000 when k >= 1000).
    std::vector<Directory> directories;
    std::vector<std::vector<std::uint8_t>> blobs;

    // directoryOffsets, when given, receives where each directory was laid.
    std::vector<std::uint8_t> Build(std::vector<std::uint32_t>* directoryOffsets = nullptr) const
    {
        std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
        // Lay out: each directory followed by its data, then the blobs.
        std::vector<std::uint32_t> dirOffsets(directories.size()), blobOffsets(blobs.size());
        std::uint32_t at = 8;
        for (std::size_t d = 0; d < directories.size(); ++d) {
            dirOffsets[d] = at;
            at += 2 + 12 * std::uint32_t(directories[d].entries.size()) + 4;
            for (const Entry& e : directories[d].entries)
                if (e.data.size() > 4)
                    at += std::uint32_t(e.data.size() + 1) & ~1u;
        }
        if (directoryOffsets)
            *directoryOffsets = dirOffsets;
        for (std::size_t b = 0; b < blobs.size(); ++b) {
            blobOffsets[b] = at;
            at += std::uint32_t(blobs[b].size() + 1) & ~1u;
        }
        auto put16 = [&](unsigned v) { out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8)); };
        auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
        for (std::size_t d = 0; d < directories.size(); ++d) {
            const auto& entries = directories[d].entries;
            std::uint32_t dataAt = dirOffsets[d] + 2 + 12 * std::uint32_t(entries.size()) + 4;
            put16(unsigned(entries.size()));
            std::vector<std::uint8_t> data;
            for (const Entry& e : entries) {
                put16(e.tag), put16(e.type), put32(e.count);
                if (e.pointsTo >= 1000) {
                    put32(blobOffsets[std::size_t(e.pointsTo - 1000)]);
                } else if (e.pointsTo >= 0) {
                    put32(dirOffsets[std::size_t(e.pointsTo)]);
                } else if (e.data.size() <= 4) {
                    std::vector<std::uint8_t> v = e.data;
                    v.resize(4, 0);
                    out.insert(out.end(), v.begin(), v.end());
                } else {
                    put32(dataAt + std::uint32_t(data.size()));
                    data.insert(data.end(), e.data.begin(), e.data.end());
                    if (data.size() % 2)
                        data.push_back(0);
                }
            }
            put32(directories[d].next >= 0 ? dirOffsets[std::size_t(directories[d].next)] : 0);
            out.insert(out.end(), data.begin(), data.end());
        }
        for (const auto& blob : blobs) {
            out.insert(out.end(), blob.begin(), blob.end());
            if (out.size() % 2)
                out.push_back(0);
        }
        return out;
    }
};

// The sensor value at (x, y) of an RGGB mosaic.
using DngSample = std::function<unsigned(int x, int y)>;

// A uniform colour: R, G, B at the matching CFA sites.
inline unsigned UniformDngSample(int x, int y)
{
    const int site = (y % 2) * 2 + (x % 2);  // RGGB
    return site == 0 ? 40000 : (site == 3 ? 8000 : 20000);
}

// The entries of a 16-bit Bayer DNG's raw directory, but where its data lies: linear sRGB
// camera space, neutral white balance, the given compression and orientation.
inline std::vector<RawTiffBuilder::Entry> DngRawEntries(int width, int height, unsigned orientation,
                                                        unsigned compression = 1)
{
    using B = RawTiffBuilder;
    std::vector<B::Entry> e;
    e.push_back({254, B::LONG, 1, B::Longs({0})});
    e.push_back({256, B::LONG, 1, B::Longs({width})});
    e.push_back({257, B::LONG, 1, B::Longs({height})});
    e.push_back({258, B::SHORT, 1, B::Shorts({16})});
    e.push_back({259, B::SHORT, 1, B::Shorts({compression})});
    e.push_back({262, B::SHORT, 1, B::Shorts({32803})});
    e.push_back({271, B::ASCII, 6, B::Text("Canon")});
    e.push_back({272, B::ASCII, 12, B::Text("Test Camera")});
    e.push_back({274, B::SHORT, 1, B::Shorts({orientation})});
    e.push_back({277, B::SHORT, 1, B::Shorts({1})});
    e.push_back({284, B::SHORT, 1, B::Shorts({1})});
    e.push_back({33421, B::SHORT, 2, B::Shorts({2, 2})});
    e.push_back({33422, B::BYTE, 4, {0, 1, 1, 2}});
    e.push_back({37380, B::SRATIONAL, 1, B::Longs({-2, 3})});
    e.push_back({50706, B::BYTE, 4, {1, 4, 0, 0}});
    e.push_back({50708, B::ASCII, 12, B::Text("Test Camera")});
    e.push_back({50717, B::LONG, 1, B::Longs({65535})});
    // XYZ (D65) to camera = XYZ to linear sRGB, in ten-thousandths.
    e.push_back({50721, B::SRATIONAL, 9,
                 B::Longs({32406, 10000, -15372, 10000, -4986, 10000, -9689, 10000, 18758, 10000, 415, 10000,
                           557, 10000, -2040, 10000, 10570, 10000})});
    e.push_back({50728, B::RATIONAL, 3, B::Longs({1, 1, 1, 1, 1, 1})});
    e.push_back({50778, B::SHORT, 1, B::Shorts({21})});
    return e;
}

// A small Bayer DNG: linear sRGB camera space, neutral white balance, the sensor values given
// (a uniform colour by default), optional orientation, bias and JPEG thumbnail.
inline std::vector<std::uint8_t> MakeTestDng(int width, int height, unsigned orientation,
                                             std::vector<std::uint8_t> thumbnail = {}, int thumbWidth = 160,
                                             int thumbHeight = 120, const DngSample& sample = UniformDngSample)
{
    std::vector<std::uint8_t> raw(std::size_t(width) * height * 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned v = sample(x, y);
            raw[(std::size_t(y) * width + x) * 2] = std::uint8_t(v);
            raw[(std::size_t(y) * width + x) * 2 + 1] = std::uint8_t(v >> 8);
        }
    using B = RawTiffBuilder;
    B dng;
    dng.directories.resize(1);
    auto& e = dng.directories[0].entries;
    e = DngRawEntries(width, height, orientation);
    e.push_back({273, B::LONG, 1, {}, 1000});
    e.push_back({278, B::LONG, 1, B::Longs({height})});
    e.push_back({279, B::LONG, 1, B::Longs({std::int64_t(raw.size())})});
    std::sort(e.begin(), e.end(), [](const B::Entry& a, const B::Entry& b) { return a.tag < b.tag; });
    dng.blobs.push_back(raw);
    if (!thumbnail.empty()) {
        // A JPEG-compressed preview in the next directory, as cameras store it.
        dng.directories[0].next = 1;
        dng.directories.resize(2);
        auto& t = dng.directories[1].entries;
        t.push_back({254, B::LONG, 1, B::Longs({1})});
        t.push_back({256, B::LONG, 1, B::Longs({thumbWidth})});
        t.push_back({257, B::LONG, 1, B::Longs({thumbHeight})});
        t.push_back({258, B::SHORT, 3, B::Shorts({8, 8, 8})});
        t.push_back({259, B::SHORT, 1, B::Shorts({7})});
        t.push_back({262, B::SHORT, 1, B::Shorts({6})});
        t.push_back({273, B::LONG, 1, {}, 1001});
        t.push_back({277, B::SHORT, 1, B::Shorts({3})});
        t.push_back({279, B::LONG, 1, B::Longs({std::int64_t(thumbnail.size())})});
        dng.blobs.push_back(thumbnail);
    }
    return dng.Build();
}
