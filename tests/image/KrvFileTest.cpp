/*
 * Tests for the KRV format of CHdrImage, which the checks show is an RGBA PNG that carries the
 * four RGBE bytes of each pixel unchanged. Helpers fill an image with seeded random bytes, copy
 * its pixel bytes out for comparison, and split a written file into PNG chunks so the tests can
 * inspect its header, text and data chunks. Each test writes into its own TempDir. The
 * thread-count test changes the shared worker count and sets it back to 0 once both files are
 * written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "TempDir.h"
#include "image/HdrImage.h"
#include "platform/base/Parallel.h"
#include "platform/kit/KitError.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixed seed 42 makes every run produce the same width × height × 4 bytes, and AdoptPixels
// takes the buffer by move.
void FillRandom(CHdrImage& image, int width, int height)
{
    std::mt19937 rng(42);
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < std::size_t(width) * height * 4; ++i)
        pixels[i] = std::uint8_t(rng());
    image.AdoptPixels(std::move(pixels), width, height);
}

// Takes four bytes per pixel straight from GetData, so two images compare equal only if every RGBE
// byte matches.
Bytes ImageBytes(const CHdrImage& image)
{
    return Bytes(image.GetData(), image.GetData() + image.GetPixelCount() * 4);
}

// PNG stores lengths and sizes big-endian; for example, bytes 0, 0, 1, 44 give 256 + 44 = 300.
std::uint32_t BigEndian(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Chunk {
    std::string type;
    Bytes data;
};

// Walks the chunks after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, the
// data and a 4-byte CRC, so the step is 12 + length. The loop stops once fewer than 12 bytes
// remain, and CRCs are not checked.
std::vector<Chunk> PngChunks(const Bytes& file)
{
    std::vector<Chunk> chunks;
    for (std::size_t pos = 8; pos + 12 <= file.size();) {
        const std::uint32_t length = BigEndian(&file[pos]);
        chunks.push_back({std::string(file.begin() + pos + 4, file.begin() + pos + 8),
                          Bytes(file.begin() + pos + 8, file.begin() + pos + 8 + length)});
        pos += 12 + length;
    }
    return chunks;
}

}  // namespace

TEST(KrvFile, RoundTripsEveryRgbeByte)
{
    TempDir dir;
    CHdrImage image;
    FillRandom(image, 37, 23);
    ASSERT_TRUE(image.WriteKrv(dir.File("a.krv")));
    CHdrImage back;
    ASSERT_EQ(0, back.ReadKrv(dir.File("a.krv")));
    EXPECT_EQ(37, back.GetWidth());
    EXPECT_EQ(23, back.GetHeight());
    EXPECT_EQ(ImageBytes(image), ImageBytes(back));
}

TEST(KrvFile, IsAnRgbaPngWithTheTwoUncompressedTextChunks)
{
    TempDir dir;
    CHdrImage image;
    FillRandom(image, 5, 3);
    ASSERT_TRUE(image.WriteKrv(dir.File("a.krv")));
    const Bytes file = ReadFileBytes(dir.File("a.krv"));
    // 33 bytes is the 8-byte signature plus an IHDR chunk of 12 + 13 bytes, which the reads of
    // chunks[0] below rely on.
    ASSERT_GT(file.size(), 33u);
    EXPECT_EQ(0, std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8));
    const auto chunks = PngChunks(file);
    ASSERT_FALSE(chunks.empty());
    // IHDR data starts with the big-endian width and height, then the bit depth and the colour
    // type, where 6 means RGBA in the PNG standard.
    EXPECT_EQ("IHDR", chunks[0].type);
    EXPECT_EQ(5u, BigEndian(&chunks[0].data[0]));
    EXPECT_EQ(3u, BigEndian(&chunks[0].data[4]));
    EXPECT_EQ(8, chunks[0].data[8]);  // bit depth
    EXPECT_EQ(6, chunks[0].data[9]);  // RGBA
    std::vector<std::string> texts;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "tEXt")
            texts.emplace_back(chunk.data.begin(), chunk.data.end());
    // A tEXt chunk is a keyword, a null byte, then the text. The explicit lengths keep the
    // embedded null in the expected strings, and the chunks must appear in this order.
    EXPECT_EQ((std::vector<std::string>{std::string("Software\0Halvora HDR", 20),
                                        std::string("Description\0HDR RGBE PNG", 24)}),
              texts);
}

TEST(KrvFile, BadFilesReturnAnErrorAndKeepTheImage)
{
    TempDir dir;
    CHdrImage good;
    FillRandom(good, 64, 64);
    ASSERT_TRUE(good.WriteKrv(dir.File("good.krv")));
    Bytes truncated = ReadFileBytes(dir.File("good.krv"));
    // Halving the file leaves something that starts as a PNG but ends early.
    truncated.resize(truncated.size() / 2);
    WriteFileBytes(dir.File("truncated.krv"), truncated);
    WriteFileText(dir.File("text.krv"), "not a png at all");

    CHdrImage image;
    FillRandom(image, 3, 3);
    const Bytes before = ImageBytes(image);
    // Only the missing file has a specific code; the damaged files need just a non-zero result.
    // None of the three reads may touch the 3 × 3 pixels.
    EXPECT_EQ(KIT_ERR_FILE_OPEN, image.ReadKrv(dir.File("missing.krv")));
    EXPECT_NE(0, image.ReadKrv(dir.File("truncated.krv")));
    EXPECT_NE(0, image.ReadKrv(dir.File("text.krv")));
    EXPECT_EQ(before, ImageBytes(image));
}

TEST(KrvFile, FailedWriteKeepsThePreviousFile)
{
    TempDir dir;
    WriteFileText(dir.File("old.krv"), "previous contents");
    CHdrImage empty;
    // An image with no pixels refuses to write, and a path inside a missing folder fails. Neither
    // may replace or remove old.krv, and an EntryCount of 1 shows that no temporary file remains.
    EXPECT_FALSE(empty.WriteKrv(dir.File("old.krv")));
    CHdrImage image;
    FillRandom(image, 2, 2);
    EXPECT_FALSE(image.WriteKrv(dir.File("missing/old.krv")));
    const Bytes kept = ReadFileBytes(dir.File("old.krv"));
    EXPECT_EQ("previous contents", std::string(kept.begin(), kept.end()));
    EXPECT_EQ(1, dir.EntryCount());
}

TEST(KrvFile, ParallelDeflateGivesTheSameValidFileForAnyThreadCount)
{
    TempDir dir;
    CHdrImage image;
    // Smooth rows with noise: every filter wins somewhere, and 3000 rows make many pieces
    // and more than one IDAT chunk.
    const int width = 400, height = 3000;
    std::mt19937 rng(7);
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[(std::size_t(y) * width + x) * 4 + c] = std::uint8_t(x / 3 + y / 5 + c * 40 + rng() % 16);
    image.AdoptPixels(std::move(pixels), width, height);
    // The same image is written with one worker thread and with five, and the two files must be
    // byte-identical. So splitting the deflate work across threads cannot change the output.
    SetWorkerThreadCount(1);
    ASSERT_TRUE(image.WriteKrv(dir.File("one.krv")));
    SetWorkerThreadCount(5);
    ASSERT_TRUE(image.WriteKrv(dir.File("five.krv")));
    SetWorkerThreadCount(0);
    const Bytes file = ReadFileBytes(dir.File("five.krv"));
    EXPECT_EQ(ReadFileBytes(dir.File("one.krv")), file);
    int idatChunks = 0;
    for (const Chunk& chunk : PngChunks(file))
        idatChunks += chunk.type == "IDAT";
    EXPECT_GT(idatChunks, 1);
    // IEND must still come last, and reading the five-thread file back must restore every byte.
    EXPECT_EQ(PngChunks(file).back().type, "IEND");
    CHdrImage back;
    ASSERT_EQ(0, back.ReadKrv(dir.File("five.krv")));
    EXPECT_EQ(ImageBytes(image), ImageBytes(back));
}
