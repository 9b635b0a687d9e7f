/*
 * Tests the gradient-domain operator of CToneMapEngine, both through MapGradientDomain and through
 * the RunToneMapping dispatcher, and also the 16-bit TIFF writer. CompressedLuminance rebuilds
 * outside the engine the luminance plane the operator works from: it decodes each row, takes
 * RgbLuminance per pixel and compresses the plane with the same 0.1 and 0.8 that Render passes.
 * The first test compares rendered bytes against that plane. Render passes every switch after
 * gamma as off or zero, so only saturation and gamma vary between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "OperatorFixtures.h"
#include "TempDir.h"
#include "image/FloatPlane.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/GradientDomainCompression.h"
#include "tonemap/engine/kernels/RadianceDecode.h"

using namespace operator_fixtures;

namespace {

std::vector<std::uint8_t> Render(CToneMapEngine& engine, const CHdrImage& image, float saturation = 1.0f,
                                 float gamma = 1.0f)
{
    std::vector<std::uint8_t> out(std::size_t(image.GetWidth()) * image.GetHeight() * 3, 0x20);
    engine.MapGradientDomain(out.data(), image, 0.1f, 0.8f, saturation, gamma, false, false, false, 0, false, 0.0f);
    return out;
}

// The compressed luminance the operator works from.
FloatPlane CompressedLuminance(const CHdrImage& image)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    FloatPlane r, g, b, y, out;
    for (FloatPlane* p : {&r, &g, &b, &y, &out})
        p->Allocate(w, h);
    // Decoding goes row by row into separate R, G and B planes; luminance is taken per pixel
    // before the whole plane is compressed at once.
    const CRadianceDecoder decoder(image, 1.0f);
    for (int row = 0; row < h; ++row) {
        decoder.DecodeRow(row, r.Row(row), g.Row(row), b.Row(row));
        for (int x = 0; x < w; ++x)
            y.Row(row)[x] = RgbLuminance(r.Row(row)[x], g.Row(row)[x], b.Row(row)[x]);
    }
    CompressGradientDomain(y, out, 0.1f, 0.8f);
    return out;
}

}  // namespace

TEST(GradientDomainOperator, ColoursKeepTheirRatiosAroundTheCompressedLuminance)
{
    CHdrImage image;
    MakeScene(image, 96, 64);
    const FloatPlane lum = CompressedLuminance(image);
    CToneMapEngine engine;
    const auto out = Render(engine, image);
    // With saturation 1 the output luminance is the compressed one (up to the 8-bit store).
    for (std::size_t i = 0; i < lum.Count(); ++i) {
        const float y = RgbLuminance(out[3 * i], out[3 * i + 1], out[3 * i + 2]);
        // The expected byte is the compressed luminance scaled to 0..255 and capped at 255; a
        // compressed 0.5, for example, expects 127.5, and the measured luminance must lie within
        // 1.5 of it.
        const float expected = std::min(lum.data[i] * 255.0f, 255.0f);
        // Pixels with any channel at 255 are skipped, because clipping a channel changes the
        // luminance recomputed from the bytes.
        if (out[3 * i] < 255 && out[3 * i + 1] < 255 && out[3 * i + 2] < 255) {
            ASSERT_NEAR(y, expected, 1.5f) << i;
        }
    }
    // The bright window keeps its warm cast.
    const std::size_t window = (std::size_t(5) * 96 + 80) * 3;
    EXPECT_GT(out[window], out[window + 2]);
}

TEST(GradientDomainOperator, SaturationZeroGivesEveryPixelTheSameTint)
{
    // X' = Y' = Z' = the compressed luminance: one colour direction, that of XYZ (1, 1, 1).
    CHdrImage image;
    MakeScene(image, 96, 64);
    CToneMapEngine engine;
    const auto out = Render(engine, image, 0.0f);
    float r, g, b;
    // r, g, b is the RGB direction of XYZ (1, 1, 1); each checked pixel's red and blue must be its
    // green times r/g and b/g.
    ApplyColorMatrix(1.0f, 1.0f, 1.0f, &r, &g, &b, kXyzToRgb);
    int checked = 0;
    for (std::size_t i = 0; i < out.size(); i += 3) {
        // Dim pixels with green below 60 are skipped because 8-bit rounding would dominate the
        // ratio; pixels with clipped red are skipped because clipping breaks the ratio.
        if (out[i + 1] < 60 || out[i] == 255)
            continue;
        ASSERT_NEAR(out[i], out[i + 1] * r / g, 2.0f) << i;
        ASSERT_NEAR(out[i + 2], out[i + 1] * b / g, 2.0f) << i;
        ++checked;
    }
    // Guards against the skips leaving almost nothing checked.
    EXPECT_GT(checked, 100);
}

TEST(GradientDomainOperator, SmallBlackAndFlatPicturesHaveDefinedResults)
{
    struct Case {
        int width, height;
        float value;  // < 0: the scene
    };
    for (const Case c : {Case{1, 1, 2.0f}, Case{1, 1, 0.0f}, Case{12, 9, -1.0f}, Case{24, 20, -1.0f},
                         Case{40, 33, 0.0f}, Case{40, 33, 3.0f}}) {
        CHdrImage image;
        if (c.value < 0.0f)
            MakeScene(image, c.width, c.height);
        else
            MakeFlat(image, c.width, c.height, c.value);
        CToneMapEngine engine;
        const auto out = Render(engine, image);
        for (std::size_t i = 0; i < out.size(); i += 3) {
            // Black input must give all three bytes zero. The scene cases (value below 0) need
            // only render without failing.
            if (c.value == 0.0f) {
                ASSERT_EQ(out[i] + out[i + 1] + out[i + 2], 0) << c.width << "x" << c.height;
            } else if (c.value > 0.0f) {  // flat: the solve gives 0.9999 everywhere, a light grey
                ASSERT_GT(out[i + 1], 200) << c.width << "x" << c.height;
            }
        }
    }
}

TEST(GradientDomainOperator, SameResultForOneAndEightThreads)
{
    CHdrImage image;
    MakeScene(image, 301, 203);
    auto [one, eight] = RunOnOneAndEightThreads([&image] {
        CToneMapEngine engine;
        // Requesting 16 bits makes the render also fill m_pResult16. The lambda appends it high
        // byte first after the 8-bit bytes, so one vector comparison covers both outputs.
        engine.m_bWant16Bit = 1;
        // Saturation 1.3 and gamma 2.2 move both settings off their neutral values.
        auto out = Render(engine, image, 1.3f, 2.2f);
        const std::size_t values = out.size();
        for (std::size_t i = 0; i < values; ++i)  // the 16-bit result too, two bytes a value
            out.push_back(std::uint8_t(engine.m_pResult16[i] >> 8)), out.push_back(std::uint8_t(engine.m_pResult16[i]));
        return out;
    });
    EXPECT_EQ(one, eight);
}

TEST(GradientDomainOperator, DispatcherRendersMethodMinusOneWithoutKelvin)
{
    CHdrImage image;
    MakeScene(image, 64, 48);
    // Each call builds a fresh engine with the method's default sliders and then overrides only
    // row 1 and the Kelvin index, so any difference comes from those two values.
    auto finalRender = [&image](int kelvin, double row1) {
        CToneMapEngine engine;
        engine.m_pSourceHdr = &image;
        engine.m_nMethod = METHOD_GRADIENT_DOMAIN;
        engine.LoadSliderValues();
        engine.m_dRow1 = row1;
        engine.m_nKelvinIndex = kelvin;
        engine.m_bWant16Bit = 1;
        EXPECT_TRUE(engine.RunToneMapping(RENDER_FINAL));
        EXPECT_TRUE(engine.m_pResult16);
        const std::uint8_t* p = engine.m_result.GetPixels();
        return std::vector<std::uint8_t>(p, p + 64 * 48 * 3);
    };
    const auto plain = finalRender(0, 0.0);  // slider at 0: the operator gets 0.001
    // Kelvin index 5 must leave the result unchanged for this method, while changing row 1 must
    // alter it.
    EXPECT_EQ(finalRender(5, 0.0), plain);
    EXPECT_NE(finalRender(0, 1.0), plain);
}

TEST(EngineTiff16, WritingUsesUpTheRequestOnlyWhenThereArePixels)
{
    TempDir dir;
    CToneMapEngine engine;
    engine.m_bWant16Bit = 1;
    const std::string path = dir.File("out.tiff");
    // A null pixel pointer fails before any file is created, and the 16-bit request stays set.
    EXPECT_FALSE(engine.WriteTiff16(path, nullptr, 2, 2));
    EXPECT_EQ(engine.m_bWant16Bit, 1);
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::uint16_t pixels[12] = {0, 65535, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_TRUE(engine.WriteTiff16(path, pixels, 2, 2));
    // A successful write clears m_bWant16Bit; the 24 bytes in the file size are the twelve 16-bit
    // samples of the 2 x 2 RGB picture.
    EXPECT_EQ(engine.m_bWant16Bit, 0);
    EXPECT_EQ(std::filesystem::file_size(path), 1136u + 24u);

    engine.m_bWant16Bit = 1;
    // A target directory that does not exist makes the write fail, yet here the request is still
    // cleared, unlike the null-pixel case.
    EXPECT_FALSE(engine.WriteTiff16(dir.File("missing/out.tiff"), pixels, 2, 2));
    EXPECT_EQ(engine.m_bWant16Bit, 0);
}
