/*
 * Builds batch item files byte by byte with StreamBytes and checks the reader, writer, thumbnail
 * reader and thumbnail maker against them. An item is a thumbnail (32-bit width and height, then
 * three bytes per pixel), five fields (four 32-bit ints around one double, 24 bytes in all) and a
 * settings stream. Every read goes through ReadBytes, which rewrites the same S.bc1 in a TempDir.
 * The refusal cases change one part at a time and check that a failed read gives a reason and
 * leaves the record as it was.
 */
#include "tonemap/batch/BatchItemFile.h"

#include "image/BitmapImage.h"

#include "StreamBytes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <limits>

namespace {
// Pixel bytes count up from 1 and wrap at 256, so the first byte is always 1, which the thumbnail
// reader is checked against.
StreamBytes Thumb(int width, int height)
{
    StreamBytes s;
    s.Int32(width).Int32(height);
    for (int i = 0; i < width * height * 3; ++i)
        s.Byte(std::uint8_t(i + 1));
    return s;
}

// The defaults are all inside the ranges the reader accepts, so a refusal case passes exactly one
// value that is out of range.
StreamBytes Fields(int pano = 1, int extension = 250, int noise = 1, double amount = 12.5, int kelvin = 4)
{
    StreamBytes s;
    s.Int32(pano).Int32(extension).Int32(noise).Double(amount).Int32(kelvin);
    return s;
}

// A Smooth Compressor stream with every optional group, spelled from the layout.
StreamBytes Settings(int method = 2)
{
    StreamBytes s;
    s.Int32(method);
    for (double v : {-3.0, 5.0, 3.0, 1.0, 2.5})
        s.Double(v);
    s.Byte(255).Double(1.2);
    for (int curve = 0; curve < 3; ++curve)
        s.Int32(0).Int32(2).Double(0).Double(0).Double(1).Double(1);
    s.Int32(1).Int32(0).Int32(3);
    s.Byte(0).Int32(1).Byte(0).Int32(0).String("").Int32(0).Float(0.0f);
    s.Byte(0).Float(0.3f).Float(0.59f).Float(0.11f).Float(0.05f).Byte(255);
    return s;
}

// The default 3x2 item has 8 size bytes and 18 pixel bytes before the 24 field bytes, which is
// where the offsets in the refusal test come from.
StreamBytes Item(int width = 3, int height = 2)
{
    return Thumb(width, height).Append(Fields()).Append(Settings());
}

bool ReadBytes(const TempDir& dir, const std::vector<std::uint8_t>& bytes, BatchItemRecord& record,
               std::string& reason)
{
    WriteFileBytes(dir.File("S.bc1"), bytes);
    return ReadBatchItemFile(dir.File("S.bc1"), record, reason);
}

// The first size bytes of the stream; size must not exceed the stream's length.
std::vector<std::uint8_t> Cut(const StreamBytes& bytes, std::size_t size)
{
    return {bytes.Bytes().begin(), bytes.Bytes().begin() + std::ptrdiff_t(size)};
}
}  // namespace

TEST(BatchItemFile, ReadsTheFieldsAfterTheThumbnail)
{
    TempDir dir;
    BatchItemRecord record;
    std::string reason;
    // 0x0 and 120x0 show that an empty thumbnail is accepted, and 120x76 is the largest size the
    // refusal cases leave.
    for (const auto& [w, h] : {std::pair{3, 2}, {120, 76}, {0, 0}, {120, 0}}) {
        ASSERT_TRUE(ReadBytes(dir, Item(w, h).Bytes(), record, reason)) << w << "x" << h << ": " << reason;
        EXPECT_EQ(record.thumbWidth, w);
        EXPECT_EQ(record.thumb.size(), std::size_t(w * h * 3));
        EXPECT_EQ(record.pano360, 1);
        EXPECT_EQ(record.panoExtension, 250);
        EXPECT_EQ(record.noiseReduction, 1);
        EXPECT_EQ(record.noiseAmount, 12.5);
        EXPECT_EQ(record.kelvinIndex, 4);
        EXPECT_EQ(record.settings.method, 2);
        EXPECT_EQ(record.settings.block, (std::vector<double>{-3.0, 5.0, 3.0, 1.0, 2.5}));
        EXPECT_EQ(record.settings.filter, 3);
    }
    // The record is reused across the loop, so the last read, 120 by 0, must replace the earlier
    // 120x76 pixels with none.
    EXPECT_EQ(record.thumb.size(), 0u);
}

TEST(BatchItemFile, RefusesDamagedItemsWithoutChangingTheRecord)
{
    const StreamBytes item = Item();
    // 8 bytes of width and height plus 3*2*3 pixel bytes; fieldsEnd adds the 24 bytes that Fields
    // writes.
    const std::size_t thumbEnd = 8 + 18;
    const std::size_t fieldsEnd = thumbEnd + 24;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"width 121", Thumb(121, 1).Append(Fields()).Append(Settings()).Bytes()},
        {"height 77", Thumb(1, 77).Append(Fields()).Append(Settings()).Bytes()},
        {"width -1", StreamBytes().Int32(-1).Int32(1).Append(Fields()).Append(Settings()).Bytes()},
        {"cut in the size", Cut(item, 6)},
        {"cut in the thumbnail", Cut(item, thumbEnd - 1)},
        {"cut in the fields", Cut(item, thumbEnd + 14)},
        {"cut in the stream", Cut(item, fieldsEnd + 30)},
        {"method 9", Thumb(3, 2).Append(Fields()).Append(Settings(9)).Bytes()},
        {"pano flag 2", Thumb(3, 2).Append(Fields(2)).Append(Settings()).Bytes()},
        {"negative extension", Thumb(3, 2).Append(Fields(1, -4)).Append(Settings()).Bytes()},
        {"noise flag 3", Thumb(3, 2).Append(Fields(1, 0, 3)).Append(Settings()).Bytes()},
        {"noise amount NaN", Thumb(3, 2).Append(Fields(1, 0, 1, nan)).Append(Settings()).Bytes()},
        {"noise amount 61", Thumb(3, 2).Append(Fields(1, 0, 1, 61.0)).Append(Settings()).Bytes()},
        {"Kelvin 36", Thumb(3, 2).Append(Fields(1, 0, 1, 1.0, 36)).Append(Settings()).Bytes()},
        {"too large", std::vector<std::uint8_t>(3u << 20, 0)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        BatchItemRecord record;
        // 7 is a marker: a refused read must leave the record untouched, and this one field is how
        // the test sees that.
        record.kelvinIndex = 7;
        std::string reason;
        EXPECT_FALSE(ReadBytes(dir, c.bytes, record, reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        EXPECT_EQ(record.kelvinIndex, 7) << c.what;
    }
}

TEST(BatchItemFile, RefusesAFifo)
{
    TempDir dir;
    // A FIFO with no writer would block a plain open for reading, so this test returning at all
    // shows that both readers refuse it first.
    ASSERT_EQ(::mkfifo(dir.File("S.bc1").c_str(), 0600), 0);
    BatchItemRecord record;
    std::string reason;
    EXPECT_FALSE(ReadBatchItemFile(dir.File("S.bc1"), record, reason));
    CBitmapImage thumb;
    EXPECT_FALSE(ReadBatchItemThumbnail(dir.File("S.bc1"), thumb));
}

TEST(BatchItemFile, WritesWhatItReadsAndTheThumbnailAlone)
{
    TempDir dir;
    BatchItemRecord record;
    std::string reason;
    ASSERT_TRUE(ReadBytes(dir, Item().Bytes(), record, reason)) << reason;
    // The rewritten file must equal a fresh Item() byte for byte, settings stream included.
    ASSERT_TRUE(WriteBatchItemFile(dir.File("S.bc2"), record));
    EXPECT_EQ(ReadFileBytes(dir.File("S.bc2")), Item().Bytes());

    CBitmapImage thumb;
    ASSERT_TRUE(ReadBatchItemThumbnail(dir.File("S.bc2"), thumb));
    EXPECT_EQ(thumb.GetWidth(), 3);
    EXPECT_EQ(thumb.GetHeight(), 2);
    EXPECT_EQ(thumb.GetPixels()[0], 1);
    WriteFileBytes(dir.File("S.bc3"), Item(0, 0).Bytes());
    // thumb still holds the 3x2 picture from the read above; the refused 0x0 thumbnail must also
    // leave it with no pixels.
    EXPECT_FALSE(ReadBatchItemThumbnail(dir.File("S.bc3"), thumb));
    EXPECT_FALSE(thumb.HasPixels());
}

TEST(BatchItemFile, ThumbnailFitsTheBox)
{
    const struct {
        int width, height, thumbWidth, thumbHeight;
    } cases[] = {{400, 300, 101, 76}, {300, 100, 120, 40}, {120, 76, 120, 76}, {50, 200, 19, 76}};
    for (const auto& c : cases) {
        CBitmapImage preview;
        ASSERT_EQ(preview.Create(c.width, c.height, 24), 0);
        BatchItemRecord record;
        ASSERT_TRUE(MakeBatchThumbnail(preview, record));
        EXPECT_EQ(record.thumbWidth, c.thumbWidth) << c.width << "x" << c.height;
        EXPECT_EQ(record.thumbHeight, c.thumbHeight) << c.width << "x" << c.height;
        EXPECT_EQ(record.thumb.size(), std::size_t(c.thumbWidth * c.thumbHeight * 3));
    }
}
