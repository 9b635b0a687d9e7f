// The EXIF reader finds one tag in a JPEG's own segment, looking no further than the segment's
// bytes and at no directory twice, however the directories point.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/codecs/exif/KitExif.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A TIFF structure built a field at a time, in either byte order.
class ExifBuilder {
public:
    explicit ExifBuilder(bool bigEndian) : m_big(bigEndian)
    {
        m_bytes = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
        Word(42), Long(8);
    }
    ExifBuilder& Word(std::uint32_t v) { return Put(v, 2); }
    ExifBuilder& Long(std::uint32_t v) { return Put(v, 4); }
    ExifBuilder& Entry(std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value)
    {
        return Word(tag).Word(type).Long(count).Long(value);
    }
    std::size_t Size() const { return m_bytes.size(); }

    // A JPEG of just its start and the "Exif" segment holding the structure.
    Bytes Jpeg() const
    {
        const std::size_t length = m_bytes.size() + 8;
        Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
        jpeg.insert(jpeg.end(), m_bytes.begin(), m_bytes.end());
        jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 2});
        return jpeg;
    }

private:
    ExifBuilder& Put(std::uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_bytes.push_back(std::uint8_t(v >> (8 * (m_big ? bytes - 1 - i : i))));
        return *this;
    }

    bool m_big;
    Bytes m_bytes;
};

constexpr std::uint32_t kSignedRational = 10, kLong = 4, kUndefined = 7, kExifPointer = 0x8769;

// First directory: one pointer to the EXIF directory, which holds the bias at `valueAt` (the
// rational's offset; 0 puts it right after the directory).
Bytes BiasJpeg(bool bigEndian, std::int32_t numerator, std::int32_t denominator, std::uint32_t valueAt = 0)
{
    ExifBuilder exif(bigEndian);
    exif.Word(1).Entry(kExifPointer, kLong, 1, 26).Long(0);  // the first directory ends at 26
    exif.Word(1).Entry(KIT_EXIF_EXPOSURE_BIAS, kSignedRational, 1, valueAt ? valueAt : 44).Long(0);
    exif.Long(std::uint32_t(numerator)).Long(std::uint32_t(denominator));
    return exif.Jpeg();
}

bool FindBias(const Bytes& jpeg, std::string& text)
{
    auto source = KitSource::FromMemory(jpeg.data(), jpeg.size());
    return KitGetExifText(*source, KIT_EXIF_EXPOSURE_BIAS, text);
}

}  // namespace

TEST(KitExif, TheBiasIsFoundInEitherByteOrderAndOnlyWithinTheSegment)
{
    const struct {
        const char* what;
        Bytes jpeg;
        bool found;
        const char* text;
    } cases[] = {
        {"little-endian", BiasJpeg(false, -2, 3), true, "-2/3"},
        {"big-endian", BiasJpeg(true, 1, 3), true, "1/3"},
        {"value past the segment's end", BiasJpeg(false, 1, 3, 60), false, ""},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(FindBias(c.jpeg, text), c.found) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST(KitExif, DirectoriesThatLoopOrOverlapAreEachReadOnce)
{
    // 16 directories of 250 entries, every entry a pointer to the next directory or back to the
    // first, every directory chained to itself: the bias, in none of them, is not found, and
    // the walk ends within the segment's own entries.
    ExifBuilder exif(false);
    constexpr std::uint32_t kEntries = 250, kDirectoryBytes = 2 + 12 * kEntries + 4;
    for (std::uint32_t d = 0; d < 16; ++d) {
        const std::uint32_t at = 8 + d * kDirectoryBytes;
        exif.Word(kEntries);
        for (std::uint32_t i = 0; i < kEntries; ++i)
            exif.Entry(i % 2 ? kExifPointer : 40000 + i, i % 2 ? kLong : kUndefined, i % 2 ? 1 : 60000,
                       i % 4 == 1 ? at + kDirectoryBytes : 8);
        exif.Long(at);
    }
    std::string text;
    EXPECT_FALSE(FindBias(exif.Jpeg(), text));
    EXPECT_TRUE(text.empty());
}
