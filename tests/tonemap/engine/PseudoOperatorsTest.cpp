/*
 * Tests CToneMapEngine's in-place pseudo-HDR operators on synthetic photos from the shared
 * fixtures, calling the MapPseudo methods directly rather than through a render. EyeArgs and
 * UltraArgs hold the slider values. The Eye, Eye16, Ultra and Ultra16 wrappers pass these values
 * with every trailing option off or zero and return the mapped bytes. The tests compare outputs
 * against a closed-form colour and against each other across 8-bit and 16-bit sources. They also
 * check engine members the operators read: m_bHyperVivid, the light-mask curve and channel, and
 * m_bWant16Bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "PseudoFixtures.h"
#include "tonemap/engine/ToneMapEngine.h"

using namespace pseudo_fixtures;

namespace {

// Brightness 0 and saturation 1 make the flat-colour formulas below return the input colour;
// strength 0.6 with radius 4 gives visible local contrast, which the light-mask test needs.
struct EyeArgs {
    float brightness = 0.0f, saturation = 1.0f, vivid = 0.0f, radius = 4.0f, strength = 0.6f, smoothness = 0.5f;
    float gamma = 1.0f;
};

struct UltraArgs {
    float gamma = 1.0f, vivid = 0.0f, natural = 1.0f, radius = 4.0f, strength = 0.6f, smoothness = 0.5f;
};

// Takes the bytes by value, so the caller's photo stays intact and can be mapped again with other
// settings.
std::vector<std::uint8_t> Eye(CToneMapEngine& engine, std::vector<std::uint8_t> rgb, int width, int height,
                              const EyeArgs& a)
{
    engine.MapPseudoEyeCatching8(rgb.data(), width, height, a.brightness, a.saturation, a.vivid, a.radius, a.strength,
                                 a.smoothness, a.gamma, false, false, false, 0, false, 0.0f, 0);
    return rgb;
}

std::vector<std::uint8_t> Eye16(CToneMapEngine& engine, const std::vector<std::uint16_t>& rgb16, int width,
                                int height, const EyeArgs& a)
{
    // Prefilled with 0x20 so a byte the operator never writes keeps a value other than zero.
    std::vector<std::uint8_t> out(rgb16.size(), 0x20);
    engine.MapPseudoEyeCatching16(out.data(), rgb16.data(), width, height, a.brightness, a.saturation, a.vivid,
                                  a.radius, a.strength, a.smoothness, a.gamma, false, false, false, 0, false, 0.0f, 0);
    return out;
}

std::vector<std::uint8_t> Ultra(CToneMapEngine& engine, std::vector<std::uint8_t> rgb, int width, int height,
                                const UltraArgs& a)
{
    engine.MapPseudoUltraContrast8(rgb.data(), width, height, a.gamma, a.vivid, a.natural, a.radius, a.strength,
                                   a.smoothness, false, false, false, 0, false, 0.0f, 0);
    return rgb;
}

std::vector<std::uint8_t> Ultra16(CToneMapEngine& engine, const std::vector<std::uint16_t>& rgb16, int width,
                                  int height, const UltraArgs& a)
{
    std::vector<std::uint8_t> out(rgb16.size(), 0x20);
    engine.MapPseudoUltraContrast16(out.data(), rgb16.data(), width, height, a.gamma, a.vivid, a.natural, a.radius,
                                    a.strength, a.smoothness, false, false, false, 0, false, 0.0f, 0);
    return out;
}

// Largest absolute byte difference; b must be at least as long as a.
int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// With strength 0 the equalisation is the identity and a flat picture has a gain of 1, so its
// colour shows the brightness and saturation formulas alone.
double ScreenBlend(double c, double brightness)
{
    // For c = 200 and brightness 0.5 the screen term is 255 - 55 x 55 / 255 = 243.14, and the mix
    // is 0.5 x 243.14 + 0.5 x 200 = 221.57; brightness 0 returns c unchanged.
    return brightness * (255.0 - (255.0 - c) * (255.0 - c) / 255.0) + (1.0 - brightness) * c;
}

}  // namespace

TEST(PseudoEyeCatching, FlatColourFollowsTheBrightnessAndSaturationFormulas)
{
    const double colour[3] = {200.0, 100.0, 50.0};
    for (const auto& [brightness, saturation] :
         std::vector<std::pair<float, float>>{{0.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.6f}, {1.0f, 0.7f}}) {
        double c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = ScreenBlend(colour[i], brightness);
        const double mean = (c[0] + c[1] + c[2]) / 3.0;
        CToneMapEngine engine;
        EyeArgs args;
        args.brightness = brightness;
        args.saturation = saturation;
        args.strength = 0.0f;
        const auto out = Eye(engine, MakeFlatPhoto(9, 7, 200, 100, 50), 9, 7, args);
        for (int i = 0; i < 3; ++i) {
            // Saturation below 1 pulls each channel toward the mean of the three: at brightness 0
            // and saturation 0.5 the mean is 116.67 and red is 0.5 x 200 + 0.5 x 116.67 = 158.33,
            // floored to 158.
            const double expected = saturation < 1.0f ? saturation * c[i] + (1.0 - saturation) * mean : c[i];
            // Stores truncate; the float path may land just below a whole value.
            EXPECT_NEAR(out[std::size_t(i)], std::floor(expected), 1.0) << brightness << " " << saturation << " " << i;
            // Every pixel must carry the first pixel's value, since the picture is flat.
            for (std::size_t p = 0; p < out.size(); p += 3)
                ASSERT_EQ(out[p + std::size_t(i)], out[std::size_t(i)]);
        }
    }
}

TEST(PseudoEyeCatching, LinearVividLeavesPixelsWithAnEmptyChannelAlone)
{
    struct Case {
        std::uint8_t r, g, b;
        bool changes;
    };
    // A zero channel, or black, keeps linear vivid from changing the pixel; lifting red from 0 to
    // 10 lets it act.
    for (const Case& c : {Case{0, 200, 100, false}, Case{0, 0, 0, false}, Case{10, 200, 100, true}}) {
        CToneMapEngine engine;
        EyeArgs plain, vivid;
        vivid.vivid = 0.5f;
        const auto photo = MakeFlatPhoto(8, 6, c.r, c.g, c.b);
        const auto without = Eye(engine, photo, 8, 6, plain);
        const auto with = Eye(engine, photo, 8, 6, vivid);
        EXPECT_EQ(with != without, c.changes) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(PseudoEyeCatching, HyperbolicVividChangesPixelsWithAnEmptyChannel)
{
    CToneMapEngine engine;
    // The hyperbolic form makes vivid act on the very colour the linear form leaves alone.
    engine.m_bHyperVivid = 1;
    EyeArgs plain, vivid;
    vivid.vivid = 0.5f;
    const auto photo = MakeFlatPhoto(8, 6, 0, 200, 100);
    EXPECT_NE(Eye(engine, photo, 8, 6, vivid), Eye(engine, photo, 8, 6, plain));
}

TEST(PseudoEyeCatching, LightMaskChannelOutsideItsRangeUsesTheCurveAtZero)
{
    const int w = 64, h = 48;
    auto photo = MakePhoto(w, h);
    // The darkest pixel has no defined gain and turns black: let it be black already.
    photo[0] = photo[1] = photo[2] = 0;
    CToneMapEngine engine;
    const auto local = Eye(engine, photo, w, h, EyeArgs());
    ASSERT_GT(MaxDifference(local, photo), 10);  // the local contrast does show

    engine.m_bLightMask = 1;
    // The curve is 0 at entry 0 and 255 everywhere else, so a channel that reads entry 0 yields a
    // mask of 0.
    engine.m_pLightMaskLut.reset(new float[257]);
    for (int i = 0; i < 257; ++i)
        engine.m_pLightMaskLut[i] = i == 0 ? 0.0f : 255.0f;
    // Each of -1, 4 and 9 falls back to entry 0 and so must leave every byte within 1 of the
    // photo.
    for (int channel : {-1, 4, 9}) {
        engine.m_nLightMaskChannel = channel;
        // A mask of 0 everywhere keeps every pixel's colour (gain 1).
        EXPECT_LE(MaxDifference(Eye(engine, photo, w, h, EyeArgs()), photo), 1) << channel;
    }
    // With entry 0 now 255, channel 5 must reproduce the unmasked picture exactly.
    engine.m_pLightMaskLut[0] = 255.0f;
    engine.m_nLightMaskChannel = 5;
    EXPECT_EQ(Eye(engine, photo, w, h, EyeArgs()), local);  // a full mask changes nothing
    // Channel 0 reads the luminance: the window's pixels are above 0 and keep the full gain.
    engine.m_pLightMaskLut[0] = 0.0f;
    engine.m_nLightMaskChannel = 0;
    const auto masked = Eye(engine, photo, w, h, EyeArgs());
    // Pixel (50, 5) lies in the fixture's window, which spans x > 32 and y < 16 at 64 x 48; its
    // red byte must equal the unmasked one.
    const std::size_t window = (std::size_t(5) * w + 50) * 3;
    EXPECT_EQ(masked[window], local[window]);
}

TEST(PseudoEyeCatching, SixteenBitSourceMatchesTheEightBitPicture)
{
    const int w = 70, h = 50;
    const auto photo = MakePhoto(w, h);
    CToneMapEngine engine;
    EyeArgs args;
    args.vivid = 0.3f;
    args.gamma = 1.3f;
    args.brightness = 0.2f;
    // Same luminance, colours 256/257 of the bytes': the local gains are the same.
    EXPECT_LE(MaxDifference(Eye16(engine, Widen(photo, 256), w, h, args), Eye(engine, photo, w, h, args)), 2);
}

TEST(PseudoUltraContrast, SixteenBitSourceGivesTheSamePicture)
{
    const int w = 70, h = 50;
    const auto photo = MakePhoto(w, h);
    CToneMapEngine engine;
    // Widen at its default 257 makes the 16-bit colours equal the bytes' exactly, so the outputs
    // must be identical for each natural value.
    for (float natural : {0.0f, 0.5f, 1.0f}) {
        UltraArgs args;
        args.natural = natural;
        args.vivid = 0.2f;
        EXPECT_EQ(Ultra16(engine, Widen(photo), w, h, args), Ultra(engine, photo, w, h, args)) << natural;
    }
}

TEST(PseudoUltraContrast, NaturalFromOneUpMixesNoLibraryRendering)
{
    const int w = 64, h = 48;
    const auto photo = MakePhoto(w, h);
    CToneMapEngine engine;
    UltraArgs one, above, mixed;
    above.natural = 1.7f;  // a mixed-in library rendering would be extrapolated here
    mixed.natural = 0.6f;
    const auto atOne = Ultra(engine, photo, w, h, one);
    // Natural 1.7 must equal natural 1 while 0.6 must differ: only values below 1 change the
    // result.
    EXPECT_EQ(Ultra(engine, photo, w, h, above), atOne);
    EXPECT_NE(Ultra(engine, photo, w, h, mixed), atOne);
}

TEST(PseudoUltraContrast, FlatPictureGivesOneDefinedColour)
{
    for (float natural : {0.0f, 0.5f, 1.0f}) {
        CToneMapEngine engine;
        UltraArgs args;
        args.natural = natural;
        const auto out = Ultra(engine, MakeFlatPhoto(30, 20, 120, 90, 60), 30, 20, args);
        // Every byte must equal the first pixel's matching channel, whatever the natural value.
        for (std::size_t i = 3; i < out.size(); ++i)
            ASSERT_EQ(out[i], out[i % 3]) << natural;
        // One unit wide, the range puts every pixel at its bottom: the equalised colour is black.
        if (natural == 1.0f) {
            EXPECT_EQ(out[0] + out[1] + out[2], 0);
        }
    }
}

TEST(PseudoUltraContrast, LinearVividChangesPixelsWithAnEmptyChannel)
{
    const int w = 64, h = 48;
    auto photo = MakePhoto(w, h);
    // With blue 0 in every pixel, Ultra Contrast's linear vivid must still change the picture,
    // unlike Eye Catching's.
    for (std::size_t i = 0; i < photo.size(); i += 3)
        photo[i + 2] = 0;  // no blue anywhere
    CToneMapEngine engine;
    UltraArgs plain, vivid;
    vivid.vivid = 0.5f;
    EXPECT_NE(Ultra(engine, photo, w, h, vivid), Ultra(engine, photo, w, h, plain));
}

TEST(PseudoOperators, SixteenBitResultFollowsTheEightBitOne)
{
    const int w = 40, h = 30;
    const auto photo = MakePhoto(w, h);
    CToneMapEngine engine;
    engine.m_bWant16Bit = 1;
    for (int method = 0; method < 2; ++method) {
        // Cleared before each method so the check below proves this call allocated the 16-bit
        // result.
        engine.m_pResult16.reset();
        const auto out = method == 0 ? Eye(engine, photo, w, h, EyeArgs()) : Ultra(engine, photo, w, h, UltraArgs());
        ASSERT_TRUE(engine.m_pResult16) << method;
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(engine.m_pResult16[i] / 257, out[i], 1) << method << " at " << i;
    }
}

TEST(PseudoOperators, InvalidPictureLeavesTheBufferAlone)
{
    CToneMapEngine engine;
    std::vector<std::uint8_t> rgb(12, 77);
    const auto before = rgb;
    // Width 0, width -2 and a null 16-bit source must each be refused without writing to the
    // 12-byte buffer.
    engine.MapPseudoEyeCatching8(rgb.data(), 0, 4, 0, 1, 0, 4, 0.5f, 0.5f, 1, false, false, false, 0, false, 0, 0);
    engine.MapPseudoUltraContrast8(rgb.data(), -2, 2, 1, 0, 1, 4, 0.5f, 0.5f, false, false, false, 0, false, 0, 0);
    engine.MapPseudoEyeCatching16(rgb.data(), nullptr, 2, 2, 0, 1, 0, 4, 0.5f, 0.5f, 1, false, false, false, 0, false,
                                  0, 0);
    EXPECT_EQ(rgb, before);
}
