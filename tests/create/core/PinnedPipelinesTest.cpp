// Pins what the pixel pipelines outside the tone-mapping engine produce: the exposure merge,
// the alignment's apply, Resize, Sharpen, the RAW decode and the .hdr and .krv writers, each on
// small pictures of odd sizes made here, at one thread and at five. The digests are in
// PinnedPipelines.digests and the pictures they were taken of in PinnedPipelines/ beside this
// file, so a case that changes fails with its new picture written out and where it differs most.
//
// A change that alters an output on purpose regenerates both with
//     HALVORA_UPDATE_DIGESTS=1 build/tests/create/core/halvora_create_core_tests --gtest_filter=PinnedPipelines.*
// which lists the cases that changed; the commit message says which and why.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AlignFixtures.h"
#include "PinnedDigestTable.h"
#include "RawTiffBuilder.h"
#include "TempDir.h"
#include "create/core/AlignEngine.h"
#include "create/core/SharpenHdrEngine.h"
#include "image/HdrImage.h"
#include "image/RawDecode.h"
#include "image/Rgbe.h"
#include "image/SourceExposure.h"
#include "platform/base/Parallel.h"

namespace {

const char* const kDigestFile = HALVORA_SOURCE_DIR "/tests/create/core/PinnedPipelines.digests";
const char* const kPictureFolder = HALVORA_SOURCE_DIR "/tests/create/core/PinnedPipelines";

// Odd sizes, so row splits never come out even.
constexpr int kWidth = 37;
constexpr int kHeight = 23;

// About ten stops from left to right, texture, colour, and a flat patch that run-length
// coding shortens.
void MakeHdrScene(CHdrImage& image)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float base = std::exp(float(x) / kWidth * 7.0f - 4.0f) * (1.0f + float((x / 3 + y) % 5) * 0.3f);
            const bool flat = x >= 5 && x < 20 && y >= 14 && y < 19;
            const float r = flat ? 0.5f : base * 1.2f, g = flat ? 0.5f : base, b = flat ? 0.5f : base * (0.4f + float(y) / kHeight);
            RgbeEncode(r, g, b, &pixels[(std::size_t(y) * kWidth + x) * 4]);
        }
    image.AdoptPixels(std::move(pixels), kWidth, kHeight);
}

PinnedPicture PictureOf(const CHdrImage& image)
{
    return PinnedPicture::Rgbe(image.GetWidth(), image.GetHeight(), image.GetData());
}

// A bracket of the scene through a gamma camera curve: 8 or 16 bits, clipped where too bright.
std::unique_ptr<SourceExposure> Bracket(float ev, bool sixteenBit)
{
    auto s = std::make_unique<SourceExposure>();
    s->width = kWidth;
    s->height = kHeight;
    s->ev = ev;
    s->factor = std::pow(2.0f, ev);
    s->is16Bit = sixteenBit;
    const int top = sixteenBit ? 65535 : 255;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                const double radiance = 0.004 * std::pow(10.0, x / 14.0) * (1.0 + 0.15 * c + 0.05 * (y % 4));
                const int level = int(std::lround(std::min(1.0, std::pow(radiance * s->factor, 1.0 / 1.7)) * top));
                if (sixteenBit)
                    s->pixels16.push_back(std::uint16_t(level));
                else
                    s->pixels8.push_back(std::uint8_t(level));
            }
    return s;
}

PinnedPicture Merge(bool sixteenBit, int weighting, bool masked)
{
    SourceExposureList list;
    for (float ev : {-2.0f, 0.0f, 2.0f})
        list.push_back(Bracket(ev, sixteenBit));
    if (masked) {
        // The anti-ghosting mask of the bright picture, in effect once a reference is chosen.
        list[1]->reference = true;
        list[2]->mask.assign(std::size_t(kWidth) * kHeight, 0);
        for (int y = 4; y < 15; ++y)
            for (int x = 9; x < 26; ++x)
                list[2]->mask[std::size_t(y) * kWidth + x] = std::uint8_t(x * 9 + y * 3);
    }
    CHdrImage image;
    EXPECT_EQ(1, image.MergeExposures(&list, nullptr, weighting, nullptr, 0, nullptr));
    return PictureOf(image);
}

PinnedPicture ApplyAlignment(bool sixteenBit)
{
    FakeAlignHost host;
    CAlignEngine engine(host);
    SourceExposureList list;
    list.push_back(ScenePicture(kWidth + 4, kHeight + 6, {}, sixteenBit));
    list.push_back(ScenePicture(kWidth, kHeight, {2.0, -1.0, 1.1}, sixteenBit, 1.0f));
    EXPECT_TRUE(engine.SetSources(&list));
    SourceExposure& other = *list[1];
    other.offsetX = 2;
    other.offsetY = -1;
    other.angle = 1.1f;
    other.centreX = 3;
    other.pins.Add(8, 6, 1, 0);
    other.pins.Add(30, 20, -1, 2);
    EXPECT_EQ(1, sixteenBit ? engine.ApplyAlignment16(list[0].get(), &other, false)
                            : engine.ApplyAlignment8(list[0].get(), &other, false));
    return sixteenBit ? PinnedPicture::Rgb16(other.width, other.height, other.pixels16.data())
                      : PinnedPicture::Rgb8(other.width, other.height, other.pixels8.data());
}

PinnedPicture Resize(int width, int height, bool bicubic)
{
    CHdrImage image;
    MakeHdrScene(image);
    image.Resize(width, height, bicubic);
    return PictureOf(image);
}

PinnedPicture Sharpen(double amount, double radius)
{
    CHdrImage image;
    MakeHdrScene(image);
    EXPECT_TRUE(CSharpenHdrEngine::SharpenHdr(&image, amount, radius));
    return PictureOf(image);
}

// A mosaic with detail in every channel, rotated by its orientation tag.
std::vector<std::uint8_t> TexturedDng()
{
    const auto sample = [](int x, int y) {
        const int site = (y % 2) * 2 + (x % 2);
        return unsigned(1000 + 250 * x + 150 * ((x + 2 * y) % 7) + 1500 * site);
    };
    return MakeTestDng(kWidth, kHeight, 6, {}, 160, 120, sample);
}

PinnedPicture DecodeRaw(bool sixteenBit)
{
    TempDir dir;
    WriteFileBytes(dir.File("shot.dng"), TexturedDng());
    int width = 0, height = 0;
    if (sixteenBit) {
        const auto rgb = RawDecode16(dir.File("shot.dng"), width, height);
        EXPECT_TRUE(rgb);
        return rgb ? PinnedPicture::Rgb16(width, height, rgb.get()) : PinnedPicture{};
    }
    const auto rgb = RawDecode8(dir.File("shot.dng"), width, height);
    EXPECT_TRUE(rgb);
    return rgb ? PinnedPicture::Rgb8(width, height, rgb.get()) : PinnedPicture{};
}

PinnedPicture WriteFile(const std::string& extension, const std::function<bool(const CHdrImage&, const std::string&)>& write)
{
    CHdrImage image;
    MakeHdrScene(image);
    TempDir dir;
    const std::string path = dir.File("written" + extension);
    EXPECT_TRUE(write(image, path));
    return PinnedPicture::File(ReadFileBytes(path), extension);
}

// The pixels alone, without run-length coding.
bool WriteFlatRadiancePixels(const CHdrImage& image, const std::string& path)
{
    CSafeFileWriter file;
    return file.Open(path) &&
           CHdrImage::WriteRadiancePixels(file, image.GetData(), false, image.GetWidth(), image.GetHeight()) == 0 &&
           file.Commit();
}

struct PipelineCase {
    std::string name;
    std::function<PinnedPicture()> run;
};

const std::vector<PipelineCase>& PipelineCases()
{
    static const std::vector<PipelineCase> cases = {
        {"merge/8bit-triangle", [] { return Merge(false, 0, false); }},
        {"merge/16bit-gaussian", [] { return Merge(true, 1, false); }},
        {"merge/8bit-masked", [] { return Merge(false, 0, true); }},
        {"align/apply8", [] { return ApplyAlignment(false); }},
        {"align/apply16", [] { return ApplyAlignment(true); }},
        {"resize/smooth-down", [] { return Resize(19, 13, false); }},
        {"resize/smooth-up", [] { return Resize(53, 31, false); }},
        {"resize/bicubic-down", [] { return Resize(19, 13, true); }},
        {"resize/bicubic-up", [] { return Resize(53, 31, true); }},
        {"sharpen/default", [] { return Sharpen(20.0, 1.5); }},
        {"sharpen/strong-wide", [] { return Sharpen(100.0, 10.0); }},
        {"raw/decode16", [] { return DecodeRaw(true); }},
        {"raw/decode8", [] { return DecodeRaw(false); }},
        {"write/hdr", [] { return WriteFile(".hdr", [](const CHdrImage& i, const std::string& p) { return i.WriteRadiance(p) == 0; }); }},
        {"write/hdr-flat-pixels", [] { return WriteFile(".hdr", WriteFlatRadiancePixels); }},
        {"write/krv", [] { return WriteFile(".krv", [](const CHdrImage& i, const std::string& p) { return i.WriteKrv(p); }); }},
    };
    return cases;
}

PinnedPicture RunWithThreads(const PipelineCase& c, int threads)
{
    SetWorkerThreadCount(threads);
    PinnedPicture picture = c.run();
    SetWorkerThreadCount(0);
    return picture;
}

}  // namespace

// One thread and five give the same bytes, and both the pinned ones.
TEST(PinnedPipelines, EveryCaseMatchesItsDigest)
{
    PinnedDigestTable table(kDigestFile, "PinnedPipelinesTest", kPictureFolder);
    for (const PipelineCase& c : PipelineCases()) {
        const PinnedPicture single = RunWithThreads(c, 1);
        const PinnedPicture several = RunWithThreads(c, 5);
        EXPECT_EQ(single.Digest(), several.Digest()) << c.name << " depends on the thread count";
        table.Add(c.name, single.Digest(), single);
    }
    table.Finish();
}
