/*
 * Checks KitQuantizeTo8, which maps interleaved RGB to at most the requested number of palette
 * entries and writes one index per pixel. A few colours must survive exactly, and many colours
 * must land on nearby entries.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "KitCodecTestUtil.h"
#include "platform/kit/pixels/KitQuantize.h"

TEST(KitQuantize, FewColoursAreKeptExactly)
{
    const std::vector<std::uint8_t> rgb = {1, 2, 3, 4, 5, 6, 1, 2, 3, 250, 0, 0};
    KitRgbQuad palette[kKitPaletteSize];
    int count = 0;
    std::vector<std::uint8_t> indices(4);
    // The call is 4 pixels in one row of 12 bytes, at most 3 colours and an index row of 4. The
    // repeated (1, 2, 3) leaves exactly three distinct colours, so each index must point at its
    // pixel's exact colour.
    ASSERT_NE(KitQuantizeTo8(rgb.data(), 4, 1, 12, 3, palette, &count, indices.data(), 4), 0);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 4; ++i) {
        const KitRgbQuad& entry = palette[indices[std::size_t(i)]];
        EXPECT_EQ(entry.red, rgb[std::size_t(i) * 3]);
        EXPECT_EQ(entry.green, rgb[std::size_t(i) * 3 + 1]);
        EXPECT_EQ(entry.blue, rgb[std::size_t(i) * 3 + 2]);
    }
}

TEST(KitQuantize, ManyColoursMapToNearbyPaletteEntries)
{
    const int width = 256, height = 64;
    const auto rgb = GradientRgb(width, height);  // 16384 colours
    KitRgbQuad palette[kKitPaletteSize];
    int count = 0;
    std::vector<std::uint8_t> indices(std::size_t(width) * height);
    ASSERT_NE(KitQuantizeTo8(rgb.data(), width, height, width * 3, 256, palette, &count, indices.data(), width), 0);
    EXPECT_EQ(count, 256);
    std::set<int> used(indices.begin(), indices.end());
    // More than 200 of the 256 entries must actually be used, and no pixel may be more than 24
    // from its entry as MaxAbsDifference measures it.
    EXPECT_GT(used.size(), 200u);
    int worst = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const KitRgbQuad& entry = palette[indices[i]];
        const std::uint8_t mapped[3] = {entry.red, entry.green, entry.blue};
        worst = std::max(worst, MaxAbsDifference(mapped, &rgb[i * 3], 3));
    }
    EXPECT_LE(worst, 24);
}
