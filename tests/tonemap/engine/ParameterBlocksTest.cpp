/*
 * Tests CParameterBlocks, which keeps one block of values per tone-mapping method and converts it
 * to and from six slider rows. StoreRows writes a method's rows plus a gamma into its block, and
 * LoadRows writes back only the rows that method uses. Field looks a value up by key, and
 * SetMethodDefaults resets one method or every one. Unknown methods and keys give null or leave
 * everything as it was. The layout table that names each block's fields is checked for its order.
 */
#include <gtest/gtest.h>

#include "tonemap/engine/ParameterBlocks.h"

TEST(ParameterBlocks, EyeCatchingDefaultsDependOnPseudoHdr)
{
    CParameterBlocks blocks;
    double rows[6] = {};
    // A fresh set of blocks loads the ordinary defaults. Passing true to SetMethodDefaults
    // switches Eye-Catching to its pseudo-HDR values.
    blocks.LoadRows(METHOD_EYE_CATCHING, rows);
    EXPECT_EQ(rows[0], 17.0);
    EXPECT_EQ(rows[2], 4.0);
    EXPECT_EQ(rows[3], 0.25);
    EXPECT_EQ(rows[5], 0.5);
    blocks.SetMethodDefaults(METHOD_EYE_CATCHING, true);
    blocks.LoadRows(METHOD_EYE_CATCHING, rows);
    EXPECT_EQ(rows[0], 10.0);
    EXPECT_EQ(rows[2], 6.0);
    EXPECT_EQ(rows[3], 0.6);
    EXPECT_EQ(rows[5], 0.3);
}

TEST(ParameterBlocks, SmoothCompressorFieldsFollowTheirRows)
{
    CParameterBlocks blocks;
    // The sixth row, 42.0, goes nowhere. The gamma 1.3 lands in no field of this method.
    const double rows[6] = {-1.5, 2.5, 0.7, 3.5, 9.0, 42.0};
    blocks.StoreRows(METHOD_SMOOTH_COMPRESSOR, rows, 1.3);
    const ParameterBlock* block = blocks.Find(METHOD_SMOOTH_COMPRESSOR);
    ASSERT_NE(block, nullptr);
    // Member order Middle, Dark, Light, Saturation, Radius = rows 1, 5, 2, 3, 4.
    EXPECT_EQ(block->values[0], -1.5);
    EXPECT_EQ(block->values[1], 9.0);
    EXPECT_EQ(block->values[2], 2.5);
    EXPECT_EQ(block->values[3], 0.7);
    EXPECT_EQ(block->values[4], 3.5);
    double back[6] = {0, 0, 0, 0, 0, 99.0};
    blocks.LoadRows(METHOD_SMOOTH_COMPRESSOR, back);
    EXPECT_EQ(back[0], -1.5);
    // back[4] gets the Dark value 9.0 back from values[1], mirroring where it came from.
    EXPECT_EQ(back[4], 9.0);
    EXPECT_EQ(back[5], 99.0);  // a row the method does not use keeps its value
}

TEST(ParameterBlocks, GammaFieldsTakeTheGammaValue)
{
    CParameterBlocks blocks;
    const double rows[6] = {0.5, 1.5, 3.0, 0.0, 0.2, 0.0};
    blocks.StoreRows(METHOD_PHOTOGRAPHIC, rows, 2.2);
    // The photographic block keeps its gamma copy in its fourth value.
    EXPECT_EQ(blocks.Find(METHOD_PHOTOGRAPHIC)->values[3], 2.2);
    blocks.StoreRows(METHOD_GRADIENT_DOMAIN, rows, 1.7);
    // For gradient domain, the gamma is reachable by the key "PLgamma".
    EXPECT_EQ(*blocks.Field(METHOD_GRADIENT_DOMAIN, "PLgamma"), 1.7);
}

TEST(ParameterBlocks, ResetOneMethodOrAll)
{
    CParameterBlocks blocks;
    const double rows[6] = {1, 1, 1, 1, 1, 1};
    blocks.StoreRows(METHOD_HUMAN_EYE, rows, 1.0);
    blocks.StoreRows(METHOD_ULTRA_CONTRAST, rows, 1.0);
    blocks.SetMethodDefaults(METHOD_HUMAN_EYE, false);
    // Only Human Eye returns to its default radius 3.14. Ultra Contrast keeps the stored 1.0 until
    // kAllMethods resets it to 5.0.
    EXPECT_EQ(*blocks.Field(METHOD_HUMAN_EYE, "Radius"), 3.14);
    EXPECT_EQ(*blocks.Field(METHOD_ULTRA_CONTRAST, "Radius"), 1.0);
    blocks.SetMethodDefaults(kAllMethods, false);
    EXPECT_EQ(*blocks.Field(METHOD_ULTRA_CONTRAST, "Radius"), 5.0);
}

TEST(ParameterBlocks, UnknownMethodsChangeNothing)
{
    CParameterBlocks blocks;
    const double rows[6] = {1, 1, 1, 1, 1, 1};
    // Methods 6 and 9 are outside the known set, like -2 below. Neither storing nor resetting
    // creates a block for them.
    blocks.StoreRows(6, rows, 1.0);
    blocks.SetMethodDefaults(9, false);
    EXPECT_EQ(blocks.Find(6), nullptr);
    EXPECT_EQ(FindParameterBlockLayout(-2), nullptr);
    EXPECT_EQ(blocks.Field(METHOD_PHOTOGRAPHIC, "NoSuchKey"), nullptr);
    EXPECT_FALSE(MethodRowRanges(6)[0].used);
}

TEST(ParameterBlocks, LayoutsAreInMemberOrder)
{
    // The layouts follow member order, not numeric method order, which is why -1 comes first.
    const int expected[] = {-1, 4, 3, 0, 1, 5, 2};
    const auto layouts = ParameterBlockLayouts();
    ASSERT_EQ(layouts.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(layouts[i].method, expected[i]);
    EXPECT_EQ(layouts[1].fields[3].key, nullptr);  // the photographic gamma copy has no key
}
