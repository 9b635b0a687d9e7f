/*
 * Exercises the palette helpers. The nearest-colour search takes the first of tied entries and
 * honours the count it is given. Closeness is measured as squared RGB distance against a
 * tolerance. Matching padded RGB rows to indices and expanding them back round-trips. In-place
 * expansion equals expansion into a copy. Bad arguments return 0 and set the last error.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/kit/KitColor.h"
#include "platform/kit/KitError.h"
#include "platform/kit/pixels/KitPalette.h"

namespace {

KitRgbQuad Entry(int r, int g, int b)
{
    // KitRgbQuad stores blue, green, red, reserved in that order, so the r, g, b arguments are
    // written back to front.
    return KitRgbQuad{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 0};
}

}  // namespace

TEST(KitPalette, NearestColourTakesTheFirstOfEqualDistances)
{
    const KitRgbQuad palette[] = {Entry(0, 0, 0), Entry(10, 0, 0), Entry(0, 10, 0), Entry(10, 0, 0)};
    // Squared distances from (7,7,0): entry 1 gives 9+49 = 58, entry 2 gives 49+9 = 58 and entry 0
    // gives 98; the tie goes to the lower index.
    EXPECT_EQ(KitFindNearestColor(palette, 4, KitRgb(7, 7, 0)), 1);  // 1 and 2 tie at 58
    EXPECT_EQ(KitFindNearestColor(palette, 4, KitRgb(9, 0, 0)), 1);  // 1 and 3 equal entries
    EXPECT_EQ(KitFindNearestColor(palette, 4, KitRgb(0, 0, 1)), 0);
    EXPECT_EQ(KitFindNearestColor(palette, 1, KitRgb(10, 0, 0)), 0);  // only the first count entries
    // With no entries to search the result is -1.
    EXPECT_EQ(KitFindNearestColor(palette, 0, KitRgb(0, 0, 0)), -1);
}

TEST(KitPalette, ColourClosenessFollowsTheTolerance)
{
    struct Case {
        KitColorRef a, b;
        std::int64_t tolerance;
        bool close;
    };
    // Tolerance is compared with the summed squared difference: (2,2,2) against black is 4+4+4 =
    // 12. The largest possible distance is 3*255^2.
    const Case cases[] = {
        {KitRgb(1, 2, 3), KitRgb(1, 2, 3), 0, true},      // equal always
        {KitRgb(0, 0, 0), KitRgb(1, 0, 0), 0, false},     // tolerance 0 means exact
        {KitRgb(0, 0, 0), KitRgb(2, 2, 2), 12, true},     // 12 <= 12
        {KitRgb(0, 0, 0), KitRgb(2, 2, 2), 11, false},
        {KitRgb(0, 0, 0), KitRgb(255, 255, 255), 3 * 255 * 255, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KitColorsClose(c.a, c.b, c.tolerance), c.close) << c.a << " " << c.b << " " << c.tolerance;
}

TEST(KitPalette, MatchAndExpandRoundTripPaletteColours)
{
    KitRgbQuad palette[kKitPaletteSize] = {};
    palette[0] = Entry(255, 0, 0);
    palette[1] = Entry(0, 0, 255);
    palette[2] = Entry(250, 250, 250);
    // Two rows with a padded stride; the last pixel is off-palette and snaps to white-ish.
    const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 0, 255, 99, 99,
                                           250, 250, 250, 240, 255, 255, 99, 99};
    // The index rows have a stride of 3 for a width of 2, so each row's third byte must stay 0xEE,
    // untouched by the match.
    std::vector<std::uint8_t> indices(2 * 3, 0xEE);
    ASSERT_NE(KitMatchToPalette(rgb.data(), 2, 2, 8, palette, 3, indices.data(), 3), 0);
    EXPECT_EQ(indices, (std::vector<std::uint8_t>{0, 1, 0xEE, 2, 2, 0xEE}));

    std::vector<std::uint8_t> back(2 * 6);
    // Here the input stride is 3 and the output stride is 6, exactly two pixels, so the expanded
    // rows are packed.
    ASSERT_NE(KitExpandPaletteTo24(indices.data(), 2, 2, 3, palette, back.data(), 6), 0);
    EXPECT_EQ(back, (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 255, 250, 250, 250, 250, 250, 250}));
}

TEST(KitPalette, ExpandingInPlaceGivesWhatTheCopyGives)
{
    KitRgbQuad palette[kKitPaletteSize];
    for (int i = 0; i < kKitPaletteSize; ++i)
        palette[i] = Entry(i, 255 - i, i * 7 % 256);
    // Heights around the thirds where the in-place bands meet, and single rows and columns.
    for (const auto& [width, height] : {std::pair{1, 1}, {5, 1}, {1, 5}, {3, 2}, {7, 3}, {4, 10}, {33, 28}, {300, 301}}) {
        // The buffer is sized for 24-bit output, but only its first width*height bytes hold
        // indices, one per pixel and packed, as in-place expansion expects.
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3, 0xEE);
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
            pixels[i] = std::uint8_t(i * 31 + i / 7);
        std::vector<std::uint8_t> expected(pixels.size());
        ASSERT_NE(KitExpandPaletteTo24(pixels.data(), width, height, std::size_t(width), palette, expected.data(),
                                       std::size_t(width) * 3), 0);
        ASSERT_NE(KitExpandPaletteInPlace(pixels.data(), width, height, palette), 0);
        EXPECT_EQ(pixels, expected) << width << " x " << height;
    }
}

TEST(KitPalette, BadArgumentsFailWithBadParam)
{
    KitRgbQuad palette[kKitPaletteSize] = {};
    std::uint8_t pixels[3] = {};
    // Resetting the last error first means the check below sees only what this failing call set.
    KitSetLastError(KIT_OK);
    EXPECT_EQ(KitMatchToPalette(pixels, 1, 1, 3, palette, 0, pixels, 1), 0);
    EXPECT_EQ(KitGetLastError(), KIT_ERR_BAD_PARAM);
    EXPECT_EQ(KitExpandPaletteTo24(nullptr, 1, 1, 1, palette, pixels, 3), 0);
}
