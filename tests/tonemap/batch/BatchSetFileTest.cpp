/*
 * Builds batch set files byte by byte and checks ReadBatchSetFile, WriteBatchSetFile and
 * ReadBatchSetMode against them. An HDR-mode set (0) holds only a stored path. A picture-mode set
 * (1) adds width, height, a 16-bit flag and exactly width*height*3 pixel bytes, or *6 when the
 * flag is set. Failed reads must give a reason and leave the record as it was, and files that are
 * not regular must be refused.
 */
#include "tonemap/batch/BatchSetFile.h"

#include "StreamBytes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Mode 1 is the picture mode, so this header is followed by pixel bytes.
StreamBytes PictureHeader(int width, int height, int is16Bit, int mode = 1)
{
    StreamBytes s;
    s.Int32(mode).String("/elsewhere/S.").Int32(width).Int32(height).Int32(is16Bit);
    return s;
}

// Bytes i*7, wrapping at 256, so a short or long pixel block is easy to build.
StreamBytes Pixels(std::size_t count)
{
    StreamBytes s;
    for (std::size_t i = 0; i < count; ++i)
        s.Byte(std::uint8_t(i * 7));
    return s;
}

// Every read rewrites the same S.batch, so cases do not see each other's files.
bool ReadBytes(const TempDir& dir, const StreamBytes& bytes, BatchSetRecord& record, std::string& reason)
{
    WriteFileBytes(dir.File("S.batch"), bytes.Bytes());
    return ReadBatchSetFile(dir.File("S.batch"), record, reason);
}
}  // namespace

TEST(BatchSetFile, ReadsBothModesAndDepths)
{
    TempDir dir;
    BatchSetRecord record;
    std::string reason;
    // 3x2 at 8 bits needs 3*2*3 = 18 bytes.
    ASSERT_TRUE(ReadBytes(dir, PictureHeader(3, 2, 0).Append(Pixels(18)), record, reason)) << reason;
    EXPECT_EQ(record.mode, kBatchSetPicture);
    EXPECT_EQ(record.storedPath, "/elsewhere/S.");
    EXPECT_EQ(record.width, 3);
    EXPECT_EQ(record.height, 2);
    EXPECT_FALSE(record.is16Bit);
    EXPECT_EQ(record.pixels, Pixels(18).Bytes());

    // A 16-bit set takes six bytes a pixel: 1x2 needs 12.
    ASSERT_TRUE(ReadBytes(dir, PictureHeader(1, 2, 1).Append(Pixels(12)), record, reason)) << reason;
    EXPECT_TRUE(record.is16Bit);
    EXPECT_EQ(record.pixels.size(), 12u);

    // An HDR set read into the same record must leave its pixels empty, not keep the 12 bytes from
    // the read above.
    ASSERT_TRUE(ReadBytes(dir, StreamBytes().Int32(0).String("/other/place/x.krv"), record, reason)) << reason;
    EXPECT_EQ(record.mode, kBatchSetHdr);
    EXPECT_EQ(record.storedPath, "/other/place/x.krv");
    EXPECT_TRUE(record.pixels.empty());
}

TEST(BatchSetFile, RefusesDamagedFilesWithoutChangingTheRecord)
{
    const struct {
        const char* what;
        StreamBytes bytes;
    } cases[] = {
        {"empty", StreamBytes()},
        {"mode 2", StreamBytes().Int32(2).String("x")},
        {"mode -1", StreamBytes().Int32(-1).String("x")},
        {"mode 0 with bytes after", StreamBytes().Int32(0).String("x").Byte(0)},
        {"cut in the path", StreamBytes().Int32(0).Byte(9).Byte('a')},
        {"width 0", PictureHeader(0, 2, 0)},
        {"height -1", PictureHeader(2, -1, 0)},
        {"width 65536", PictureHeader(65536, 1, 0).Append(Pixels(65536 * 3))},
        // 2^29 + 1 pixels: refused from the header, before anything is allocated.
        {"too many pixels", PictureHeader(65535, 8193, 0)},
        {"largest size, no pixels", PictureHeader(65535, 8192, 1)},
        {"flag 2", PictureHeader(1, 1, 2).Append(Pixels(6))},
        {"one byte short", PictureHeader(2, 2, 0).Append(Pixels(11))},
        {"one byte over", PictureHeader(2, 2, 0).Append(Pixels(13))},
        {"8-bit pixels with the 16-bit flag", PictureHeader(2, 2, 1).Append(Pixels(12))},
        {"cut in the header", StreamBytes().Int32(1).String("x").Int32(2).Int32(2)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        BatchSetRecord record;
        // "kept" is a marker that no refused read may overwrite.
        record.storedPath = "kept";
        std::string reason;
        EXPECT_FALSE(ReadBytes(dir, c.bytes, record, reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        EXPECT_EQ(record.storedPath, "kept") << c.what;
    }
}

TEST(BatchSetFile, RefusesWhatIsNotARegularFile)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo.batch").c_str(), 0600), 0);
    BatchSetRecord record;
    std::string reason;
    // A FIFO, a folder and a missing path are all refused.
    EXPECT_FALSE(ReadBatchSetFile(dir.File("fifo.batch"), record, reason));  // and does not hang
    EXPECT_FALSE(ReadBatchSetFile(dir.Path(), record, reason));
    EXPECT_FALSE(ReadBatchSetFile(dir.File("missing.batch"), record, reason));
}

TEST(BatchSetFile, WritesWhatItReads)
{
    TempDir dir;
    BatchSetRecord written;
    written.mode = kBatchSetPicture;
    written.storedPath = dir.File("S.");
    written.width = 2;
    written.height = 3;
    written.is16Bit = true;
    written.pixels = Pixels(36).Bytes();
    ASSERT_TRUE(WriteBatchSetFile(dir.File("S.batch"), written));
    // The written file must match this exact layout: mode, path, width, height, flag, then pixels.
    const StreamBytes expected =
        StreamBytes().Int32(1).String(dir.File("S.")).Int32(2).Int32(3).Int32(1).Append(Pixels(36));
    EXPECT_EQ(ReadFileBytes(dir.File("S.batch")), expected.Bytes());
    BatchSetRecord read;
    std::string reason;
    ASSERT_TRUE(ReadBatchSetFile(dir.File("S.batch"), read, reason)) << reason;
    EXPECT_EQ(read.pixels, written.pixels);

    // 35 bytes where 2*3*6 = 36 are needed.
    written.pixels.pop_back();  // a record whose pixels do not match its size is not written
    EXPECT_FALSE(WriteBatchSetFile(dir.File("T.batch"), written));
}

// The mode is read from the head alone: a picture set cut short still tells its mode.
TEST(BatchSetFile, ReadsTheModeFromTheHeadAlone)
{
    TempDir dir;
    int mode = -1;
    // A 4000x3000 16-bit header with none of its pixels, which the full reader would refuse, still
    // gives its mode.
    WriteFileBytes(dir.File("P.batch"), PictureHeader(4000, 3000, 1).Bytes());
    ASSERT_TRUE(ReadBatchSetMode(dir.File("P.batch"), mode));
    EXPECT_EQ(mode, kBatchSetPicture);
    WriteFileBytes(dir.File("H.batch"), StreamBytes().Int32(0).String("H.krv").Bytes());
    ASSERT_TRUE(ReadBatchSetMode(dir.File("H.batch"), mode));
    EXPECT_EQ(mode, kBatchSetHdr);
    // 7 is neither mode, so the mode read fails.
    WriteFileBytes(dir.File("D.batch"), StreamBytes().Int32(7).String("x").Bytes());
    EXPECT_FALSE(ReadBatchSetMode(dir.File("D.batch"), mode));
    EXPECT_FALSE(ReadBatchSetMode(dir.File("missing.batch"), mode));
}
