// The EXIF reader finds one tag in a JPEG's own segment, looking no further than the segment's
// bytes and at no directory twice, however the directories point.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "CameraJpeg.h"
#include "KitCodecTestUtil.h"
#include "TempDir.h"

#include "platform/kit/codecs/exif/KitExif.h"
#include "platform/kit/io/KitSource.h"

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
    // Four bytes as they stand, whatever the byte order.
    ExifBuilder& Put4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
    {
        m_bytes.insert(m_bytes.end(), {a, b, c, d});
        return *this;
    }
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

// A photograph is a JPEG whose EXIF names its camera; what an editor or this program wrote is not.
TEST(KitExif, ACameraIsKnownByTheMakerOrModelOfTheMainDirectory)
{
    TempDir dir;
    std::vector<std::uint8_t> truncated = ExifWithText(kExifMake, "Canon");
    truncated.resize(14);
    const struct {
        const char* name;
        std::vector<std::uint8_t> app1;
        bool camera;
    } cases[] = {
        {"make.jpg", ExifWithText(kExifMake, "Canon"), true},
        {"model.jpg", ExifWithText(kExifModel, "X100"), true},
        {"blank-make.jpg", ExifWithText(kExifMake, "     "), false},
        {"software.jpg", ExifWithText(kExifSoftware, "Editor 2.1"), false},
        {"truncated.jpg", truncated, false},
        {"no-exif.jpg", {}, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteJpegWithApp1(dir.File(c.name), c.app1));
        EXPECT_EQ(KitFileHasCameraExif(dir.File(c.name)), c.camera) << c.name;
        auto source = KitOpenFileSource(dir.File(c.name));
        ASSERT_TRUE(source);
        EXPECT_EQ(KitHasCameraExif(*source), c.camera) << c.name;
        EXPECT_EQ(source->Position(), 0u) << c.name;
    }
    // The same bytes under a PNG's name stay a JPEG; a PNG's are not read for EXIF.
    std::filesystem::copy_file(dir.File("make.jpg"), dir.File("make.png"));
    EXPECT_TRUE(KitFileHasCameraExif(dir.File("make.png")));
    WriteFileBytes(dir.File("picture.png"), {0x89, 'P', 'N', 'G', 13, 10, 26, 10});
    EXPECT_FALSE(KitFileHasCameraExif(dir.File("picture.png")));
    EXPECT_FALSE(KitFileHasCameraExif(dir.File("missing.jpg")));
}

// Only the file itself: a link is not followed, and a pipe or a folder is never read (opening a
// pipe to read would wait for a writer forever).
TEST(KitExif, OnlyARegularFileIsReadForItsCamera)
{
    TempDir dir;
    ASSERT_TRUE(WriteCameraJpeg(dir.File("photo.jpg")));
    std::filesystem::create_symlink(dir.File("photo.jpg"), dir.File("link.jpg"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("folder.jpg"));
    EXPECT_TRUE(KitFileHasCameraExif(dir.File("photo.jpg")));
    for (const char* name : {"link.jpg", "pipe.jpg", "folder.jpg"})
        EXPECT_FALSE(KitFileHasCameraExif(dir.File(name))) << name;
}

// Text is read byte by byte in either byte order, short text inside its entry as well.
TEST(KitExif, ACameraNameIsReadInEitherByteOrder)
{
    constexpr std::uint32_t kAscii = 2, kMake = 271;
    for (const bool bigEndian : {false, true}) {
        ExifBuilder inside(bigEndian);
        inside.Word(1).Word(kMake).Word(kAscii).Long(4).Put4('S', 'o', 'n', 0).Long(0);
        ExifBuilder after(bigEndian);
        after.Word(1).Entry(kMake, kAscii, 6, 26).Long(0).Put4('C', 'a', 'n', 'o').Put4('n', 0, 0, 0);
        for (const Bytes& jpeg : {inside.Jpeg(), after.Jpeg()}) {
            auto source = KitSource::FromMemory(jpeg.data(), jpeg.size());
            EXPECT_TRUE(KitHasCameraExif(*source)) << (bigEndian ? "big-endian" : "little-endian");
        }
    }
}
