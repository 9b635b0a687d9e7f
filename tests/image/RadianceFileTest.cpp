/*
 * Tests for the Radiance .hdr reader and writer of CHdrImage and for its run-length channel
 * encoder. Helpers build seeded pixel data, optionally with repeated bytes to create runs, write
 * hand-made headers and bodies, and open files through a glibc cookie stream that can shrink the
 * file during a read. The tests check the encoded bytes, round trips at run-length boundaries, and
 * the header and pixel reader result codes. They also check that failed, cancelled or interrupted
 * reads and writes leave the image and the previous file as they were and report through recorded
 * messages.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "FullDevice.h"
#include "MessageRecorder.h"
#include "TempDir.h"
#include "image/HdrImage.h"
#include "image/RadianceCodec.h"
#include "platform/base/FileFailure.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Parallel.h"
#include "platform/base/ReadCancel.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// With runChance above 0, each byte after the first pixel copies the same channel of the previous
// pixel with that percent chance, so runs appear. At 0, every byte comes from the seeded
// generator.
Bytes RandomPixels(int width, int height, unsigned seed, int runChance = 0)
{
    std::mt19937 rng(seed);
    Bytes pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const bool repeat = i >= 4 && runChance > 0 && int(rng() % 100) < runChance;
        pixels[i] = repeat ? pixels[i - 4] : std::uint8_t(rng());
    }
    return pixels;
}

void SetPixels(CHdrImage& image, const Bytes& pixels, int width, int height)
{
    PixelBuffer copy = NewPixelBuffer(pixels.size());
    std::memcpy(copy.get(), pixels.data(), pixels.size());
    image.AdoptPixels(std::move(copy), width, height);
}

Bytes ImageBytes(const CHdrImage& image)
{
    return Bytes(image.GetData(), image.GetData() + image.GetPixelCount() * 4);
}

// Builds a top-down header; extra lines go before the empty line that ends the header. For
// example, Header(3, 2) ends in "-Y 2 +X 3".
std::string Header(int width, int height, const std::string& extra = "")
{
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n" + extra + "\n-Y " + std::to_string(height) + " +X " +
           std::to_string(width) + "\n";
}

void WriteFile(const std::string& path, const std::string& header, const Bytes& body)
{
    Bytes all(header.begin(), header.end());
    all.insert(all.end(), body.begin(), body.end());
    WriteFileBytes(path, all);
}

Bytes Rle(const Bytes& channel)
{
    Bytes out;
    EncodeRleChannel(channel.data(), int(channel.size()), out);
    return out;
}

// A stream over a real file that can cut the file short before its second read, the way
// another program truncating it during the read does; without seeking its size is unknown,
// as a pipe's.
struct StagedFile {
    // fd is opened read-write so ftruncate can shorten the file. reads counts read callbacks.
    // cutTo is the length the second read truncates to, and -1 means never.
    int fd = -1;
    int reads = 0;
    off_t cutTo = -1;
};

// Wraps the descriptor in a FILE through fopencookie with staged as the cookie, so staged must
// outlive the stream. Without a seek callback the stream cannot seek.
std::FILE* OpenStaged(StagedFile& staged, const std::string& path, bool seekable)
{
    staged.fd = ::open(path.c_str(), O_RDWR);
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        auto* staged = static_cast<StagedFile*>(cookie);
        // The truncation happens just before the second underlying read, so the first buffer is
        // whole and the rest of the file is gone or shortened. An ftruncate failure is passed on
        // as a read error.
        if (++staged->reads == 2 && staged->cutTo >= 0 && ::ftruncate(staged->fd, staged->cutTo) != 0)
            return -1;
        return ::read(staged->fd, buffer, size);
    };
    if (seekable)
        io.seek = [](void* cookie, off64_t* offset, int whence) -> int {
            const off_t at = ::lseek(static_cast<StagedFile*>(cookie)->fd, *offset, whence);
            *offset = at;
            return at < 0 ? -1 : 0;
        };
    io.close = [](void* cookie) { return ::close(static_cast<StagedFile*>(cookie)->fd); };
    return ::fopencookie(&staged, "rb", io);
}

}  // namespace

TEST(RadianceRle, EncodesChannelsAsThePublishedScheme)
{
    struct Case {
        Bytes input;
        Bytes expected;
    } cases[] = {
        {Bytes(300, 7), {255, 7, 255, 7, 174, 7}},  // runs stop at 127
        {{2, 2, 3, 3, 3, 3}, {130, 2, 132, 3}},
        {{1, 2, 2, 3, 3, 3, 3, 3}, {3, 1, 2, 2, 133, 3}},
        {{1, 2, 3}, {3, 1, 2, 3}},
        {{5, 5, 5, 5}, {132, 5}},
        {{9}, {1, 9}},
    };
    // A count byte above 128 means a run of count − 128 copies; for example, 300 sevens become
    // runs of 127, 127 and 46, written as 255, 255, 174. A count of 128 or less prefixes that many
    // literal bytes. The third case keeps the pair 2, 2 inside a literal of three before the run
    // of five.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Rle(c.input));
    // Literals are cut at 128 bytes.
    Bytes ramp(200);
    for (int i = 0; i < 200; ++i)
        ramp[i] = std::uint8_t(i);
    const Bytes coded = Rle(ramp);
    // 200 distinct bytes need two literals: 1 + 128 + 1 + 72 = 202 bytes, with the second count at
    // index 129.
    ASSERT_EQ(202u, coded.size());
    EXPECT_EQ(128, coded[0]);
    EXPECT_EQ(72, coded[129]);
}

TEST(RadianceFile, RoundTripsEveryByteAtTheRunLengthBoundaries)
{
    TempDir dir;
    // Widths 7, 8 and 9 straddle the switch to run-length scanlines, while 127 and 128 reach the
    // longest run and the longest literal. Seeding by width keeps each case repeatable.
    for (int width : {1, 7, 8, 9, 127, 128, 300}) {
        for (int runChance : {0, 70}) {
            const Bytes pixels = RandomPixels(width, 5, unsigned(width), runChance);
            CHdrImage image;
            SetPixels(image, pixels, width, 5);
            const std::string path = dir.File("round.hdr");
            ASSERT_EQ(0, image.WriteRadiance(path));
            const Bytes file = ReadFileBytes(path);
            const std::string text(file.begin(), file.end());
            // The body starts after "+X ", the digits and the newline; for width 127 that is the
            // match position plus 3 + 3 + 1.
            const auto body = text.find("+X " + std::to_string(width) + "\n") + 4 + std::to_string(width).size();
            EXPECT_EQ(0u, text.find("#?RADIANCE\n# RLE compressed\nHDRMAP-ORVALINE\nFORMAT=32-bit_rle_rgbe\n\n-Y 5 +X"));
            // Run-length scanlines start with 2, 2 from width 8 on; narrower files are flat.
            EXPECT_EQ(width >= 8, file[body] == 2 && file[body + 1] == 2) << width;
            if (width < 8) {
                // Flat files hold exactly 4 bytes per pixel after the header.
                EXPECT_EQ(file.size() - body, pixels.size());
            }

            CHdrImage back;
            ASSERT_EQ(0, back.ReadRadiance(path)) << width;
            EXPECT_EQ(width, back.GetWidth());
            EXPECT_EQ(5, back.GetHeight());
            EXPECT_EQ(pixels, ImageBytes(back)) << width << " " << runChance;
        }
    }
    EXPECT_EQ(1, dir.EntryCount());  // no temporary left behind
}

TEST(RadianceFile, WrittenBytesDoNotDependOnThreadCount)
{
    TempDir dir;
    const Bytes pixels = RandomPixels(333, 600, 11, 60);
    CHdrImage image;
    SetPixels(image, pixels, 333, 600);
    // The file is compared byte for byte between one and four worker threads, and the four-thread
    // file must still decode to the same pixels.
    SetWorkerThreadCount(1);
    ASSERT_EQ(0, image.WriteRadiance(dir.File("one.hdr")));
    SetWorkerThreadCount(4);
    ASSERT_EQ(0, image.WriteRadiance(dir.File("four.hdr")));
    SetWorkerThreadCount(0);
    EXPECT_EQ(ReadFileBytes(dir.File("one.hdr")), ReadFileBytes(dir.File("four.hdr")));
    CHdrImage back;
    ASSERT_EQ(0, back.ReadRadiance(dir.File("four.hdr")));
    EXPECT_EQ(pixels, ImageBytes(back));
}

TEST(RadianceFile, HeaderVariants)
{
    TempDir dir;
    const Bytes flat = RandomPixels(3, 2, 5);
    // expectedHeaderResult is the ReadRadianceHeader code: -1 for an empty file, -2 with no
    // accepted magic, -3 with no end of header within its budget, -4 with nothing after the empty
    // line, and -5 for a size line that is not -Y h +X w within limits. The last case covers 70000
    // wide, 60000 × 60000 = 3.6e9 pixels and a 20-digit number. exposure and gamma are what
    // ReadRadiance must leave behind: 1.0 and 2.2 when no valid value is set.
    struct Case {
        const char* name;
        std::string header;
        int expectedHeaderResult;
        float exposure, gamma;
    } cases[] = {
        {"plain", Header(3, 2), 0, 1.0f, 2.2f},
        {"crlf", "#?RADIANCE\r\nFORMAT=32-bit_rle_rgbe\r\n\r\n-Y 2 +X 3\r\n", 0, 1.0f, 2.2f},
        {"other program", "#?RGBE\n\n-Y 2 +X 3\n", 0, 1.0f, 2.2f},
        {"magic on second line", "garbage\n#?RADIANCE\n\n-Y 2 +X 3\n", 0, 1.0f, 2.2f},
        {"no magic", "garbage\n#?RGBE\n\n-Y 2 +X 3\n", -2, 1.0f, 2.2f},
        {"values", Header(3, 2, "EXPOSURE=2.5\nGAMMA=1.0\nEXPOSURE=0.5\nVIEW= -vtv\n"), 0, 0.5f, 1.0f},
        {"bad values ignored", Header(3, 2, "GAMMA=0\nEXPOSURE=-1\nGAMMA=nan\n"), 0, 1.0f, 2.2f},
        {"long line", Header(3, 2, "# " + std::string(300, 'x') + "\n"), 0, 1.0f, 2.2f},
        {"127-character line", Header(3, 2, std::string(127, 'y') + "\n"), 0, 1.0f, 2.2f},
        {"comment of exactly 64 KiB", Header(3, 2, "#" + std::string(65534, 'c') + "\n"), 0, 1.0f, 2.2f},
        {"comment of 128 KiB", Header(3, 2, "#" + std::string(131070, 'c') + "\n"), 0, 1.0f, 2.2f},
        {"setting inside a long comment", Header(3, 2, "#" + std::string(65535, 'c') + "EXPOSURE=5\n"), 0, 1.0f, 2.2f},
        {"header beyond its budget", Header(3, 2, "#" + std::string(5u << 20, 'c') + "\n"), -3, 1.0f, 2.2f},
        {"no empty line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", -3, 1.0f, 2.2f},
        {"nothing after empty line", "#?RADIANCE\n\n", -4, 1.0f, 2.2f},
        {"other orientation", "#?RADIANCE\n\n+Y 2 +X 3\n", -5, 1.0f, 2.2f},
        {"too wide", "#?RADIANCE\n\n-Y 2 +X 70000\n", -5, 1.0f, 2.2f},
        {"too many pixels", "#?RADIANCE\n\n-Y 60000 +X 60000\n", -5, 1.0f, 2.2f},
        {"huge number", "#?RADIANCE\n\n-Y 99999999999999999999 +X 3\n", -5, 1.0f, 2.2f},
        {"empty file", "", -1, 1.0f, 2.2f},
    };
    // A body follows only when the header should parse, and ReadRadiance turns every header
    // failure into -1. The cases show that the last EXPOSURE wins rather than multiplying, that
    // zero, negative or NaN values are dropped, and that "#?RADIANCE" may follow one other line.
    // They also show that a setting on the same line as a long comment is not read. "#" plus 65534
    // bytes plus the newline is exactly 65536 bytes.
    for (const Case& c : cases) {
        const std::string path = dir.File("header.hdr");
        WriteFile(path, c.header, c.expectedHeaderResult == 0 ? flat : Bytes());
        std::FILE* file = std::fopen(path.c_str(), "rb");
        RadianceHeader header;
        EXPECT_EQ(c.expectedHeaderResult, CHdrImage::ReadRadianceHeader(header, file)) << c.name;
        std::fclose(file);

        CHdrImage image;
        const int result = image.ReadRadiance(path);
        EXPECT_EQ(c.expectedHeaderResult == 0 ? 0 : -1, result) << c.name;
        if (result == 0) {
            EXPECT_EQ(flat, ImageBytes(image)) << c.name;
            EXPECT_FLOAT_EQ(c.exposure, image.GetExposure()) << c.name;
            EXPECT_FLOAT_EQ(c.gamma, image.GetGamma()) << c.name;
        }
    }
}

TEST(RadianceFile, MissingEmptyLinePrintsTheLastPieceEscaped)
{
    TempDir dir;
    const std::string path = dir.File("bad.hdr");
    // The file ends without the empty line, so the header read fails with -3. It prints the
    // unterminated last piece quoted, with control bytes as \x escapes and the quote backslashed.
    WriteFileText(path, std::string("#?RADIANCE\nFORMAT=x\n\x01\x7f\"end"));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    RadianceHeader header;
    testing::internal::CaptureStdout();
    EXPECT_EQ(-3, CHdrImage::ReadRadianceHeader(header, file));
    EXPECT_EQ("\"\\x01\\x7f\\\"end\"\n", testing::internal::GetCapturedStdout());
    std::fclose(file);
}

TEST(RadianceFile, PixelReaderErrorCodes)
{
    TempDir dir;
    // 2, 2 starts a run-length scanline and 0, 8 is its width, high byte first. {136, 9} is a run
    // of 8 nines, so each channel fills the 8-pixel row in one pair.
    const Bytes start = {2, 2, 0, 8};
    auto scanline = [&](const Bytes& channel) {
        Bytes line = start;
        for (int c = 0; c < 4; ++c)
            line.insert(line.end(), channel.begin(), channel.end());
        return line;
    };
    const Bytes good = scanline({136, 9});
    auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Each body follows one good row of an 8 × 2 image, so any failure lands in the second row. A
    // count of 137 asks for 9 bytes where 8 remain (-5), and a zero count or a literal of 9 gives
    // -6. A row not starting with 2, 2 is read as 32 flat bytes, and 31 bytes give -2. A literal
    // of four then a run of four fills a row exactly.
    struct Case {
        const char* name;
        Bytes body;
        int expected;
    } cases[] = {
        {"two good rows", join(good, good), 0},
        {"short scanline start", join(good, {2, 2}), -1},
        {"flat remainder", join(good, Bytes(32, 1)), 0},
        {"short flat remainder", join(good, Bytes(31, 1)), -2},
        {"wrong width", join(good, {2, 2, 0, 9, 137, 1}), -3},
        {"short pair", join(good, {2, 2, 0, 8, 136}), -4},
        {"run too long", join(good, scanline({137, 9})), -5},
        {"zero count", join(good, scanline({0, 9})), -6},
        {"literal too long", join(good, scanline({9, 1, 2, 3, 4, 5, 6, 7, 8, 9})), -6},
        {"short literal", join(good, {2, 2, 0, 8, 8, 1, 2, 3}), -7},
        {"literal then run", join(good, scanline({4, 1, 2, 3, 4, 132, 5})), 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("pixels.hdr");
        WriteFile(path, Header(8, 2), c.body);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        RadianceHeader header;
        ASSERT_EQ(0, CHdrImage::ReadRadianceHeader(header, file));
        Bytes pixels(8 * 2 * 4);
        EXPECT_EQ(c.expected, CHdrImage::ReadRadiancePixels(file, pixels.data(), 8, 2)) << c.name;
        std::fclose(file);
        // In the flat-remainder case the first row is all nines from the runs, and the second is
        // all ones from the flat bytes.
        if (std::string(c.name) == "flat remainder") {
            EXPECT_EQ(Bytes(32, 9), Bytes(pixels.begin(), pixels.begin() + 32));
            EXPECT_EQ(Bytes(32, 1), Bytes(pixels.begin() + 32, pixels.end()));
        }
    }
}

TEST(RadianceFile, AFileShortenedWhileItIsReadIsAReadingError)
{
    TempDir dir;
    const std::string path = dir.File("shrinking.hdr");
    const Bytes pixels = RandomPixels(640, 480, 5);  // over the 1 MiB a stream of unknown size starts with
    CHdrImage image;
    SetPixels(image, pixels, 640, 480);
    ASSERT_EQ(0, image.WriteRadiance(path));
    // 640 × 480 × 4 = 1,228,800 bytes, which is above 1,048,576, so the stream needs more than one
    // underlying read.
    const off_t size = off_t(ReadFileBytes(path).size());
    for (const bool seekable : {true, false}) {
        // Each pass rewrites the file because the previous pass may have truncated it. cutTo -1
        // never truncates and must read every byte back. Cuts to half or to zero at the second
        // read must give a negative result, whether or not the stream can seek.
        for (const off_t cutTo : {off_t(-1), size / 2, off_t(0)}) {
            SCOPED_TRACE(std::to_string(seekable) + " cut to " + std::to_string(cutTo));
            ASSERT_EQ(0, image.WriteRadiance(path));
            StagedFile staged;
            staged.cutTo = cutTo;
            std::FILE* file = OpenStaged(staged, path, seekable);
            ASSERT_NE(file, nullptr);
            RadianceHeader header;
            ASSERT_EQ(0, CHdrImage::ReadRadianceHeader(header, file));
            Bytes back(pixels.size());
            const int result = CHdrImage::ReadRadiancePixels(file, back.data(), 640, 480);
            std::fclose(file);
            EXPECT_GE(staged.reads, 2) << "the pixels took a second read";
            if (cutTo < 0) {
                EXPECT_EQ(0, result);
                EXPECT_EQ(pixels, back);
            } else {
                EXPECT_LT(result, 0);
            }
        }
    }
}

TEST(RadianceFile, FailedReadLeavesTheImageAsItWas)
{
    TempDir dir;
    MessageRecorder recorder;
    const Bytes pixels = RandomPixels(9, 4, 3);
    CHdrImage image;
    SetPixels(image, pixels, 9, 4);
    image.SetExposure(4.0f);
    image.SetGamma(1.5f);

    const std::string truncated = dir.File("truncated.hdr");
    // The header promises 9 × 4 pixels, but the body stops after a run count. So the read fails
    // after EXPOSURE=9 and GAMMA=3 were parsed, and neither value may reach the image.
    WriteFile(truncated, Header(9, 4, "EXPOSURE=9\nGAMMA=3\n"), {2, 2, 0, 9, 137});
    EXPECT_EQ(-1, image.ReadRadiance(truncated));
    EXPECT_EQ(-1, image.ReadRadiance(dir.File("missing.hdr")));
    // A tiny file announcing a huge picture is rejected without allocating it.
    const std::string hostile = dir.File("hostile.hdr");
    // {2, 2, 64, 0} announces a width of 64 × 256 = 16384, which matches the header, so the
    // scanline start itself is consistent.
    WriteFile(hostile, Header(16384, 16384), {2, 2, 64, 0});
    EXPECT_EQ(-1, image.ReadRadiance(hostile));

    EXPECT_EQ(pixels, ImageBytes(image));
    EXPECT_EQ(9, image.GetWidth());
    EXPECT_FLOAT_EQ(4.0f, image.GetExposure());
    EXPECT_FLOAT_EQ(1.5f, image.GetGamma());
    // Three failures give three messages; the third, for the huge picture, is not checked by text.
    ASSERT_EQ(3u, recorder.messages.size());
    EXPECT_EQ("HDRI reading error", recorder.messages[0]);
    EXPECT_EQ("Can't open file:\n" + dir.File("missing.hdr") + ": the file does not exist", recorder.messages[1]);
}

TEST(RadianceFile, ACancelledReadStopsSilentlyAndKeepsTheImage)
{
    TempDir dir;
    MessageRecorder recorder;
    CHdrImage source;
    SetPixels(source, RandomPixels(640, 480, 5, 60), 640, 480);
    const std::string path = dir.File("large.hdr");
    ASSERT_EQ(0, source.WriteRadiance(path));

    CHdrImage image;
    const Bytes pixels = RandomPixels(9, 4, 3);
    SetPixels(image, pixels, 9, 4);
    {
        // Nobody cancels: the read charges its bytes and rows to the meter it runs under.
        CWorkMeterScope meter;
        CHdrImage read;
        ASSERT_EQ(0, read.ReadRadiance(path));
        // At least the 1,228,800 pixel bytes must be charged to the meter.
        EXPECT_GE(meter.Meter().Spent(), std::uint64_t(640) * 480 * 4);
    }
    auto cancel = std::make_shared<CReadCancel>();
    // The request is cancelled before the read starts. The read must return KIT_ERR_CANCELLED with
    // no message and leave the 9 × 4 image unchanged.
    cancel->Cancel();
    const CReadCancelScope installed(cancel);
    EXPECT_EQ(KIT_ERR_CANCELLED, image.ReadRadiance(path));
    EXPECT_EQ(pixels, ImageBytes(image));
    EXPECT_TRUE(recorder.messages.empty());
}

// The window waiting on a document's read shows how far it is from the request it may cancel.
TEST(RadianceFile, AReadReportsItsProgressToItsRequestUntilDone)
{
    TempDir dir;
    CHdrImage source;
    SetPixels(source, RandomPixels(640, 480, 5, 60), 640, 480);
    // Both formats are read under a fresh request, which must report a progress of at least 990
    // once the read returns.
    for (const std::string name : {"read.hdr", "read.krv"}) {
        const std::string path = dir.File(name);
        ASSERT_TRUE(name.ends_with(".hdr") ? source.WriteRadiance(path) == 0 : source.WriteKrv(path)) << name;
        auto request = std::make_shared<CReadCancel>();
        const CReadCancelScope installed(request);
        CHdrImage read;
        ASSERT_EQ(0, name.ends_with(".hdr") ? read.ReadRadiance(path) : read.ReadKrv(path)) << name;
        EXPECT_GE(request->Progress(), 990) << name;
    }
}

TEST(RadianceFile, FailedWriteReportsAndKeepsThePreviousFile)
{
    TempDir dir;
    MessageRecorder recorder;
    CHdrImage image;
    SetPixels(image, RandomPixels(4, 4, 1), 4, 4);
    // Both failures must be reported with the path and the reason, and an EntryCount of 0 shows
    // that no temporary survives.
    EXPECT_EQ(-1, image.WriteRadiance(dir.File("no/such/folder/out.hdr")));
    EXPECT_EQ(-1, image.WriteRadiance(dir.Path()));  // a folder is not a file
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{"Can't save the file\n" + dir.File("no/such/folder/out.hdr") + ": the folder does not exist",
                                        "Can't save the file\n" + dir.Path() + ": it is not a regular file"}));
    EXPECT_EQ(0, dir.EntryCount());
}

// A disk that fills while the pixels go out: the failure names the file and says why, the old
// file stays and no temporary is left. Both the plain and the run-length writes are checked.
TEST(RadianceFile, AFullDiskIsNamedAndKeepsThePreviousFile)
{
    const Bytes pixels = RandomPixels(64, 64, 5);
    for (const bool runLength : {false, true}) {
        TempDir dir;
        const std::string path = dir.File("full.hdr");
        WriteFileText(path, "old");
        CSafeFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        // From here, writes under the folder go to a full device, so writing the pixels fails.
        // Abandon then drops the unfinished write, and the last file failure must name the target
        // path with the full-disk reason.
        ASSERT_EQ(RedirectWritesToFullDevice(dir.Path()), 1);
        EXPECT_EQ(-1, CHdrImage::WriteRadiancePixels(writer, pixels.data(), runLength, 64, 64)) << runLength;
        writer.Abandon();
        EXPECT_EQ(DescribeFileFailure(LastFileFailure()), path + ": the disk is full") << runLength;
        // The old three-byte file must be untouched, and it must be the only entry.
        EXPECT_EQ(ReadFileBytes(path), Bytes({'o', 'l', 'd'}));
        EXPECT_EQ(1, dir.EntryCount());
    }
}
