/*
 * Checks the RGBE encoder and the basic CHdrImage operations: defaults, conversion to and from
 * 48-bit RGB, cropping, wrap widening, clearing and copying. Fill makes a repeatable 16-bit
 * picture through FromRgb48. Pixel addresses the four bytes of one pixel in row-major order, so
 * tests can edit exponents or mantissas directly and see how decoding and conversion react.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "image/HdrImage.h"
#include "image/Rgbe.h"

namespace {

// Samples come from a multiply-and-shift of their index, which gives a fixed, varied pattern
// without any generator state.
void Fill(CHdrImage& image, int width, int height)
{
    std::vector<std::uint16_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint16_t((i * 2654435761u) >> 16);
    image.FromRgb48(rgb.data(), width, height);
}

const std::uint8_t* Pixel(const CHdrImage& image, int x, int y)
{
    return image.GetData() + (std::size_t(y) * image.GetWidth() + x) * 4;
}

}  // namespace

TEST(Rgbe, EncodesKnownValues)
{
    // Expected bytes follow mantissa × 2^(exponent − 136). For example, 1.0 is mantissa 128 with
    // exponent 129, and 0.5 and 0.25 share exponent 128 as mantissas 128 and 64. 1e-33 is below
    // every exponent and encodes as black.
    struct Case {
        float r, g, b;
        std::uint8_t expected[4];
    } cases[] = {
        {1.0f, 1.0f, 1.0f, {128, 128, 128, 129}},
        {0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
        {1e-33f, 0.0f, 0.0f, {0, 0, 0, 0}},
        {0.5f, 0.25f, 0.0f, {128, 64, 0, 128}},
        // Negative and NaN channels are clamped to 0 before encoding.
        {-1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), {0, 128, 0, 129}},
        {std::numeric_limits<float>::quiet_NaN(), -2.0f, -3.0f, {0, 0, 0, 0}},
        // Beyond the largest representable value everything saturates.
        {std::numeric_limits<float>::infinity(), 0.0f, 0.0f, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        std::uint8_t out[4];
        RgbeEncode(c.r, c.g, c.b, out);
        EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(c.expected, c.expected + 4))
            << c.r << " " << c.g << " " << c.b;
    }
}

TEST(Rgbe, DoubleAndSingleEncodersAgreeOnExactValues)
{
    // Each of v, v/2 and v/4 is exact in float, so the float and double encoders can be compared
    // byte for byte.
    for (float v : {0.001f, 0.75f, 3.0f, 1234.5f}) {
        std::uint8_t a[4], b[4];
        RgbeEncode(v, v / 2, v / 4, a);
        RgbeEncodeDouble(v, v / 2, v / 4, b);
        EXPECT_EQ(0, std::memcmp(a, b, 4)) << v;
    }
}

TEST(HdrImage, ConstructsEmptyWithDefaults)
{
    CHdrImage image;
    EXPECT_FALSE(image.HasData());
    EXPECT_EQ(0, image.GetWidth());
    EXPECT_FLOAT_EQ(1.0f, image.GetExposure());
    EXPECT_FLOAT_EQ(2.2f, image.GetGamma());
    // Exponent 129 scales by 2^(129 − 136) = 2^−7, the factor that turns mantissa 128 into 1.0.
    EXPECT_EQ(std::ldexp(1.0, -7), image.DecodeScale(129));
}

TEST(HdrImage, ExponentZeroDecodesToBlack)
{
    CHdrImage image;
    const std::uint16_t rgb[3] = {1000, 2000, 3000};
    image.FromRgb48(rgb, 1, 1);
    // Mantissas of 200 with exponent 0 must still give black, because the exponent alone marks
    // zero.
    image.GetData()[0] = image.GetData()[1] = image.GetData()[2] = 200;
    image.GetData()[3] = 0;
    auto out = image.ToRgb48();
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(0, out[2]);
}

TEST(HdrImage, ToRgb48SaturatesAtOneAndAbove)
{
    CHdrImage image;
    const std::uint16_t rgb[6] = {65535, 32768, 0, 1, 2, 3};
    image.FromRgb48(rgb, 2, 1);
    // Push the first pixel's exponent up: the value goes to 2.0 and saturates.
    image.GetData()[3] += 1;
    auto out = image.ToRgb48();
    EXPECT_EQ(65535, out[0]);
    EXPECT_EQ(65535, out[1]);
    EXPECT_EQ(0, out[2]);
}

TEST(HdrImage, Rgb48RoundTripIsCloseToTheEncodingPrecision)
{
    CHdrImage image;
    Fill(image, 17, 5);
    auto first = image.ToRgb48();
    CHdrImage again;
    again.FromRgb48(first.get(), 17, 5);
    auto second = again.ToRgb48();
    // 256 units is one step of an 8-bit mantissa at full 16-bit scale.
    for (int i = 0; i < 17 * 5 * 3; ++i)
        EXPECT_NEAR(first[i], second[i], 256) << i;
}

TEST(HdrImage, CropFillsOutsideWithZeroAndCopiesSettings)
{
    CHdrImage source;
    Fill(source, 6, 4);
    source.SetExposure(3.0f);
    CHdrImage crop;
    // This is a 5 × 3 window at offset (−2, 2), so crop pixel (x, y) reads source (x − 2, y + 2).
    // Example: (0, 0) reads (−2, 2), which is outside and gives zero; (2, 1) reads (0, 3), the
    // source's last row.
    crop.CropFrom(source, 5, 3, -2, 2);
    ASSERT_EQ(5, crop.GetWidth());
    ASSERT_EQ(3, crop.GetHeight());
    EXPECT_FLOAT_EQ(3.0f, crop.GetExposure());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const int sx = x - 2, sy = y + 2;
            // Here sx < 6 and sy >= 0 always hold, so only the left and bottom edges can fall
            // outside.
            const bool inside = sx >= 0 && sy < 4;
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(inside ? Pixel(source, sx, sy)[c] : 0, Pixel(crop, x, y)[c]) << x << "," << y;
        }
    CHdrImage outside;
    // A window wholly outside still gets its 2 × 2 size, with all sixteen bytes zero.
    outside.CropFrom(source, 2, 2, 100, 100);
    EXPECT_EQ(std::vector<std::uint8_t>(16, 0), std::vector<std::uint8_t>(outside.GetData(), outside.GetData() + 16));
}

TEST(HdrImage, WrapWidenThenNarrowRestoresPixels)
{
    CHdrImage image;
    Fill(image, 12, 3);
    CHdrImage original;
    original.CopyFrom(image);
    // Widening by 3 appends copies of columns 0–2 as columns 12–14, and −3 removes them again.
    image.WrapWiden(3);
    ASSERT_EQ(15, image.GetWidth());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0, std::memcmp(Pixel(image, 12 + x, y), Pixel(original, x, y), 4));
    image.WrapWiden(-3);
    ASSERT_EQ(12, image.GetWidth());
    EXPECT_EQ(0, std::memcmp(image.GetData(), original.GetData(), 12 * 3 * 4));
    image.WrapWiden(-12);  // out of range: nothing happens
    EXPECT_EQ(12, image.GetWidth());
}

TEST(HdrImage, ClearKeepsExposureAndGamma)
{
    CHdrImage image;
    Fill(image, 2, 2);
    image.SetExposure(0.5f);
    image.SetGamma(1.8f);
    // Clear drops the pixels and the size but keeps the viewing settings.
    image.Clear();
    EXPECT_FALSE(image.HasData());
    EXPECT_EQ(0, image.GetWidth());
    EXPECT_FLOAT_EQ(0.5f, image.GetExposure());
    EXPECT_FLOAT_EQ(1.8f, image.GetGamma());
}

TEST(HdrImage, CopyFromEmptySourceChangesNothing)
{
    CHdrImage image, empty;
    Fill(image, 3, 3);
    // An empty source is ignored rather than emptying the target.
    image.CopyFrom(empty);
    EXPECT_EQ(3, image.GetWidth());
    EXPECT_TRUE(image.HasData());
}
