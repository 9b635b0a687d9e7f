/*
 * Writes JPEGs through the kit's writer and reads them back, checking size, density, pixels,
 * scaled decoding, queued markers, and the sampling and progressive settings in the frame header.
 * Damaged, truncated and oversized files must then fail, with no partial picture. Read scale,
 * queued write markers and sampling factors are global settings, so the fixture's TearDown resets
 * each after every test. FrameOf, ScanDataStart and HugeFrameWithoutData step through the marker
 * segments by their length fields to find or rewrite headers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/kit/codecs/jpeg/KitJpeg.h"

namespace {

int WriteJpeg(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height, int bits,
              const KitJpegWriteOptions& options = {})
{
    return WriteWith(path, [&](KitDestination& d) { return KitWriteJPEG(d, pixels.data(), width, height, bits, options); });
}

// The SOF segment's marker code and the sampling byte of each component.
std::pair<int, std::vector<int>> FrameOf(const std::vector<std::uint8_t>& file)
{
    // Starts after the two-byte start-of-image marker and moves forward by 2 plus each segment's
    // length, so every step lands on the next marker.
    for (std::size_t i = 2; i + 10 < file.size();) {
        const int code = file[i + 1];
        const std::size_t length = (file[i + 2] << 8) | file[i + 3];
        // 0xC0 to 0xC2 are the baseline, extended sequential and progressive frame markers.
        if (code == 0xC0 || code == 0xC1 || code == 0xC2) {
            std::vector<int> sampling;
            // Byte 9 from the marker is the component count. Each component entry is 3 bytes with
            // its sampling byte second, at 11 + 3c.
            const int components = file[i + 9];
            for (int c = 0; c < components; ++c)
                sampling.push_back(file[i + 11 + c * 3]);
            return {code, sampling};
        }
        i += 2 + length;
    }
    // Code 0 with no components means no frame header was found.
    return {0, {}};
}

class KitJpegTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Resetting the read scale, the marker queue and the sampling factors keeps one test's
        // settings from reaching the next.
        KitSetJpegReadScale(1);
        KitClearJpegWriteMarkers();
        KitSetJpegSamplingFactors(nullptr, nullptr);
    }
    TempDir dir;
};

}  // namespace

TEST_F(KitJpegTest, ColourRoundTripKeepsSizeDensityAndPixels)
{
    const auto rgb = GradientRgb(64, 48);
    KitJpegWriteOptions options;
    options.quality = 95;
    // Horizontal and vertical density and the unit, checked back field by field below.
    options.density = {72, 96, 1};
    ASSERT_EQ(WriteJpeg(dir.File("a.jpg"), rgb, 64, 48, 24, options), KIT_OK);

    auto source = OpenOrDie(dir.File("a.jpg"));
    KitImageInfo info;
    ASSERT_EQ(KitGetJpegInfo(*source, info), KIT_OK);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.resolution.x, 72);
    EXPECT_EQ(info.resolution.y, 96);
    EXPECT_EQ(info.resolution.unit, 1);

    source->Rewind();
    KitPixelBlock block;
    ASSERT_EQ(KitReadJPEG(*source, 24, block), KIT_OK);
    ASSERT_EQ(block.width, 64);
    // The codec is lossy even at quality 95, so each byte may differ from the gradient by up to
    // 12.
    EXPECT_LE(MaxAbsDifference(block.pixels.get(), rgb.data(), rgb.size()), 12);
}

TEST_F(KitJpegTest, GreyRoundTripAndScaledDecoding)
{
    std::vector<std::uint8_t> grey(100 * 60);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = std::uint8_t(i % 100 * 2);
    ASSERT_EQ(WriteJpeg(dir.File("g.jpg"), grey, 100, 60, 8), KIT_OK);
    auto source = OpenOrDie(dir.File("g.jpg"));
    // Scaled sizes round up: 100 / 8 = 12.5 gives 13 and 60 / 8 = 7.5 gives 8, while scales 2 and
    // 4 divide exactly.
    const struct { int scale, width, height; } cases[] = {{1, 100, 60}, {2, 50, 30}, {4, 25, 15}, {8, 13, 8}};
    for (const auto& c : cases) {
        KitSetJpegReadScale(c.scale);
        // The previous read consumed the source, so it is rewound before each decode at the new
        // scale.
        source->Rewind();
        KitPixelBlock block;
        ASSERT_EQ(KitReadJPEG(*source, 8, block), KIT_OK) << c.scale;
        EXPECT_EQ(block.width, c.width);
        EXPECT_EQ(block.height, c.height);
        EXPECT_EQ(block.bitsPerPixel, 8);
    }
}

TEST_F(KitJpegTest, QueuedMarkerIsWrittenAndKeptOnRead)
{
    const std::uint8_t payload[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42};
    // The marker is queued before writing and goes into the next file written. TearDown clears the
    // queue.
    KitAddJpegWriteMarker(0xE1, payload, sizeof payload);
    ASSERT_EQ(WriteJpeg(dir.File("m.jpg"), GradientRgb(16, 16), 16, 16, 24), KIT_OK);
    auto source = OpenOrDie(dir.File("m.jpg"));
    KitPixelBlock block;
    ASSERT_EQ(KitReadJPEG(*source, 24, block), KIT_OK);
    const KitJpegMarker* app1 = nullptr;
    for (const KitJpegMarker& marker : KitGetJpegMarkers())
        if (marker.code == 0xE1)
            app1 = &marker;
    ASSERT_NE(app1, nullptr);
    // The kept marker holds its whole segment: 0xFF, the code, a two-byte length counting itself
    // plus the payload (10 + 2 = 12), then the payload.
    ASSERT_EQ(app1->data.size(), 4 + sizeof payload);
    EXPECT_EQ(app1->data[0], 0xFF);
    EXPECT_EQ(app1->data[1], 0xE1);
    EXPECT_EQ((app1->data[2] << 8) | app1->data[3], int(sizeof payload) + 2);
    EXPECT_EQ(std::memcmp(app1->data.data() + 4, payload, sizeof payload), 0);
}

TEST_F(KitJpegTest, SamplingFactorsAndProgressiveReachTheFrameHeader)
{
    const auto rgb = GradientRgb(32, 32);
    ASSERT_EQ(WriteJpeg(dir.File("d.jpg"), rgb, 32, 32, 24), KIT_OK);
    // By default, the first component samples at 0x22 and the other two at 0x11, in a baseline
    // frame.
    EXPECT_EQ(FrameOf(ReadFileBytes(dir.File("d.jpg"))), std::make_pair(0xC0, std::vector<int>{0x22, 0x11, 0x11}));

    const int ones[3] = {1, 1, 1};
    // With every factor 1, each component's sampling byte becomes 0x11, and the progressive option
    // changes the frame code to 0xC2.
    KitSetJpegSamplingFactors(ones, ones);
    KitJpegWriteOptions options;
    options.progressive = true;
    ASSERT_EQ(WriteJpeg(dir.File("p.jpg"), rgb, 32, 32, 24, options), KIT_OK);
    EXPECT_EQ(FrameOf(ReadFileBytes(dir.File("p.jpg"))), std::make_pair(0xC2, std::vector<int>{0x11, 0x11, 0x11}));
}

TEST_F(KitJpegTest, HostileAndBrokenFilesGiveErrors)
{
    ASSERT_EQ(WriteJpeg(dir.File("ok.jpg"), GradientRgb(16, 16), 16, 16, 24), KIT_OK);
    std::vector<std::uint8_t> bytes = ReadFileBytes(dir.File("ok.jpg"));
    // Claim 20000 x 20000 pixels in a file of a few hundred bytes.
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // Bytes 5 to 8 from the marker are the frame's height and width.
            bytes[i + 5] = 0x4E, bytes[i + 6] = 0x20, bytes[i + 7] = 0x4E, bytes[i + 8] = 0x20;
            break;
        }
    WriteFileBytes(dir.File("huge.jpg"), bytes);
    KitPixelBlock block;
    // The oversized frame must be refused rather than decoded, leaving the block empty.
    EXPECT_NE(KitReadJPEG(*OpenOrDie(dir.File("huge.jpg")), 24, block), KIT_OK);
    EXPECT_TRUE(block.Empty());

    // After the start marker, an APP0 segment with length 2 carries no payload, and the byte after
    // it is not a marker. The read must fail and leave its error for KitGetLastError.
    WriteFileBytes(dir.File("junk.jpg"), {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12});
    EXPECT_NE(KitReadJPEG(*OpenOrDie(dir.File("junk.jpg")), 24, block), KIT_OK);
    EXPECT_NE(KitGetLastError(), KIT_OK);
}

namespace {

// Offset just past the SOS segment (where the entropy-coded data starts).
std::size_t ScanDataStart(const std::vector<std::uint8_t>& file)
{
    for (std::size_t i = 2; i + 4 < file.size();) {
        const std::size_t length = (file[i + 2] << 8) | file[i + 3];
        // The scan header's length covers only the header itself, so the offset returned is the
        // first entropy-coded byte.
        if (file[i + 1] == 0xDA)
            return i + 2 + length;
        i += 2 + length;
    }
    // Zero means no scan header was found. The test treats that as a failure through ASSERT_GT.
    return 0;
}

// The headers of file with a 23170 x 23170 frame of the given SOF code, four comments of
// 64 KiB before the scan header, and nothing after it but the end marker.
std::vector<std::uint8_t> HugeFrameWithoutData(const std::vector<std::uint8_t>& file, int sof)
{
    std::vector<std::uint8_t> out(file.begin(), file.begin() + 2);
    std::size_t i = 2;
    while (i + 4 < file.size()) {
        const std::size_t length = (file[i + 2] << 8) | file[i + 3];
        std::vector<std::uint8_t> segment(file.begin() + i, file.begin() + i + 2 + length);
        if (segment[1] == 0xC0) {
            segment[1] = std::uint8_t(sof);
            // 0x5A82 is 23170 for both height and width, about 537 million pixels.
            segment[5] = 0x5A, segment[6] = 0x82, segment[7] = 0x5A, segment[8] = 0x82;
        }
        if (segment[1] == 0xDA) {
            for (int c = 0; c < 4; ++c) {
                // Each comment segment declares length 0xFFFF, which includes its own two length
                // bytes, so 0xFFFD spaces follow.
                out.insert(out.end(), {0xFF, 0xFE, 0xFF, 0xFF});
                out.resize(out.size() + 0xFFFD, ' ');
            }
            // Copying stops after the scan header, so nothing but the end marker follows it.
            out.insert(out.end(), segment.begin(), segment.end());
            break;
        }
        out.insert(out.end(), segment.begin(), segment.end());
        i += 2 + length;
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

}  // namespace

TEST_F(KitJpegTest, FramesWithoutScanDataAndTruncatedFilesAreDamaged)
{
    ASSERT_EQ(WriteJpeg(dir.File("ok.jpg"), GradientRgb(40, 24), 40, 24, 24), KIT_OK);
    const std::vector<std::uint8_t> valid = ReadFileBytes(dir.File("ok.jpg"));
    const std::size_t dataStart = ScanDataStart(valid);
    ASSERT_GT(dataStart, 0u);
    struct Hostile {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Hostile> cases = {
        {"baseline 23170^2, padding, no data", HugeFrameWithoutData(valid, 0xC0)},
        {"progressive 23170^2, padding, no data", HugeFrameWithoutData(valid, 0xC2)},
        {"scan header then end", std::vector<std::uint8_t>(valid.begin(), valid.begin() + dataStart)},
    };
    // The third case puts the end-of-image marker straight after the scan header.
    cases.back().bytes.insert(cases.back().bytes.end(), {0xFF, 0xD9});
    // Every cut from 20 bytes before the scan data up to one byte short of the whole file must be
    // reported as corrupt.
    for (std::size_t length = dataStart - 20; length < valid.size(); ++length)
        cases.push_back({"cut at " + std::to_string(length), std::vector<std::uint8_t>(valid.begin(), valid.begin() + length)});
    for (const Hostile& c : cases) {
        auto source = KitSource::FromMemory(c.bytes.data(), c.bytes.size());
        KitPixelBlock block;
        // Each damaged file must give exactly KIT_ERR_CORRUPT and never a partial picture.
        EXPECT_EQ(KitReadJPEG(*source, 24, block), KIT_ERR_CORRUPT) << c.name;
        EXPECT_TRUE(block.Empty()) << c.name;
    }
    // The unaltered file still decodes, which shows the failures above come from the damage.
    auto source = KitSource::FromMemory(valid.data(), valid.size());
    KitPixelBlock block;
    EXPECT_EQ(KitReadJPEG(*source, 24, block), KIT_OK);
}
