/*
 * Checks the shared KitLabToRgb converter against a reference written here in doubles, with one
 * power call per channel. Every one of the 256^3 Lab byte triples must give exactly the
 * reference's RGB bytes. A short run converted in place must match as well. Its Encode must agree
 * with the reference encoding at each 2^-22 step across 0..1 and a little beyond.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/kit/codecs/psd/KitLabToRgb.h"

namespace {

// The conversion as defined, one power per channel: what the tables must give byte for byte.
double LabToLinear(double t)
{
    // The two branches meet at delta: 3*delta^2*(delta - 4/29) = 3*delta^2*(2/29) = 216/24389 =
    // delta^3, so the curve is continuous and t = 4/29 maps to exactly 0.
    constexpr double delta = 6.0 / 29.0;
    return t > delta ? t * t * t : 3.0 * delta * delta * (t - 4.0 / 29.0);
}

std::uint8_t EncodeByFormula(double value)
{
    // Clamping first sends negative values to byte 0 and values above 1 to 255, which the
    // out-of-range steps in the Encode test rely on.
    value = std::clamp(value, 0.0, 1.0);
    const double encoded = value <= 0.0031308 ? 12.92 * value : 1.055 * std::pow(value, 1.0 / 2.4) - 0.055;
    // lround rounds halves away from zero, so a value landing exactly on x.5 picks the upper byte;
    // the tables must reproduce this.
    return std::uint8_t(std::lround(encoded * 255.0));
}

void LabToRgbByFormula(const std::uint8_t* lab, std::uint8_t* rgb)
{
    // L byte 255 gives L* 100 and fy = 1; a and b bytes of 128 are zero, so fx = fz = fy. That
    // white input yields R about 0.99999, which encodes to 255.
    const double fy = (lab[0] * 100.0 / 255.0 + 16.0) / 116.0;
    const double fx = fy + (lab[1] - 128.0) / 500.0;
    const double fz = fy - (lab[2] - 128.0) / 200.0;
    const double x = 0.9642 * LabToLinear(fx), y = LabToLinear(fy), z = 0.8249 * LabToLinear(fz);
    rgb[0] = EncodeByFormula(3.1338561 * x - 1.6168667 * y - 0.4906146 * z);
    rgb[1] = EncodeByFormula(-0.9787684 * x + 1.9161415 * y + 0.0334540 * z);
    rgb[2] = EncodeByFormula(0.0719453 * x - 0.2289914 * y + 1.4052427 * z);
}

}  // namespace

TEST(KitLabToRgb, EverySampleTripleGivesTheFormulasBytes)
{
    const KitLabToRgb& converter = KitLabToRgb::Shared();
    std::vector<std::uint8_t> lab(256 * 256 * 3), rgb(lab.size());
    int mismatches = 0;
    for (int l = 0; l < 256; ++l) {
        // i runs over all 65,536 a/b pairs: the high byte of i is a and the low byte is b.
        for (int i = 0; i < 256 * 256; ++i) {
            lab[3 * i] = std::uint8_t(l);
            lab[3 * i + 1] = std::uint8_t(i >> 8);
            lab[3 * i + 2] = std::uint8_t(i);
        }
        converter.Convert(lab.data(), rgb.data(), 256 * 256);
        for (int i = 0; i < 256 * 256; ++i) {
            std::uint8_t expected[3];
            LabToRgbByFormula(&lab[3 * i], expected);
            // The counter only advances on a mismatch, so every mismatch is counted but only the
            // first five are reported.
            if (!std::equal(expected, expected + 3, &rgb[3 * i]) && ++mismatches <= 5)
                ADD_FAILURE() << "L " << l << " a " << (i >> 8) << " b " << (i & 255);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(KitLabToRgb, ConvertsRunsAndSinglePixelsInPlace)
{
    // White, black, a coloured pixel and more blacks. L 0 gives fy = 4/29, which is linear 0 on
    // every channel, hence the byte 0 checked below.
    std::vector<std::uint8_t> pixels = {255, 128, 128, 0, 128, 128, 0, 128, 128, 140, 200, 30, 0, 128, 128};
    std::vector<std::uint8_t> expected(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        LabToRgbByFormula(&pixels[i], &expected[i]);
    // The same pointer is passed as source and destination, so conversion must read each triple
    // before overwriting it.
    KitLabToRgb::Shared().Convert(pixels.data(), pixels.data(), pixels.size() / 3);
    EXPECT_EQ(pixels, expected);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[3], 0);
}

TEST(KitLabToRgb, EncodingMatchesTheFormulaAcrossAndBeyondItsRange)
{
    const KitLabToRgb& converter = KitLabToRgb::Shared();
    // Steps of 2^-22 with each value's neighbours: every byte's edge has values close on both sides.
    for (int i = -16; i <= (1 << 22) + 16; ++i) {
        // i from -16 to 2^22+16 spans a little below 0 to a little above 1; nextafter adds the
        // adjacent doubles on each side.
        const double value = std::ldexp(double(i), -22);
        for (const double v : {std::nextafter(value, -1.0), value, std::nextafter(value, 2.0)})
            ASSERT_EQ(converter.Encode(v), EncodeByFormula(v)) << v;
    }
}
