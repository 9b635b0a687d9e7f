/*
 * Tests CKelvinLut, which maps each of R, G and B through tables chosen by a row index, and the
 * KelvinLutValue helper. Known entries are pinned for rows 0 and 20. Channels outside 0..255 must
 * clamp to the end entries, and a row outside the table must leave the pixel alone. Switching rows
 * back and forth must rebuild the tables rather than reuse stale ones.
 */
#include <gtest/gtest.h>

#include "tonemap/engine/finishing/KelvinTable.h"

namespace {
struct KelvinCase {
    int row;
    float in;
    float r, g, b;
};
}  // namespace

TEST(KelvinTable, KnownRowsMapKnownValues)
{
    const KelvinCase cases[] = {
        {20, 255.0f, 255.0f, 249.0f, 254.0f},  // 6500 K
        {20, 128.0f, 128.0f, 125.0f, 127.0f},
        {0, 0.0f, 0.0f, 0.0f, 0.0f},           // 3200 K: black stays black
    };
    for (const KelvinCase& c : cases) {
        CKelvinLut lut;
        float r = c.in, g = c.in, b = c.in;
        // Apply changes the three channels in place, so each case starts from the grey c.in.
        lut.Apply(&r, &g, &b, c.row);
        EXPECT_EQ(r, c.r) << c.row << " " << c.in;
        EXPECT_EQ(g, c.g) << c.row << " " << c.in;
        EXPECT_EQ(b, c.b) << c.row << " " << c.in;
    }
    CKelvinLut lut;
    float r = 255.0f, g = 255.0f, b = 255.0f;
    lut.Apply(&r, &g, &b, 0);
    // Row 0 cuts blue strongly: 255 becomes 120 and 128 becomes 56.
    EXPECT_EQ(b, 120.0f);
    r = g = b = 128.0f;
    lut.Apply(&r, &g, &b, 0);
    EXPECT_EQ(b, 56.0f);
}

TEST(KelvinTable, GainOneIsIdentity)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(KelvinLutValue(i, 1.0f), i) << i;
}

TEST(KelvinTable, OutOfRangeChannelsUseTheEndEntries)
{
    CKelvinLut lut;
    float r = 300.0f, g = -20.0f, b = 1000.0f;
    lut.Apply(&r, &g, &b, 0);
    // 300 and 1000 read entry 255, and -20 reads entry 0, which on row 0 is 0.
    EXPECT_EQ(r, float(lut.m_kelvinLutR[255]));
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, float(lut.m_kelvinLutB[255]));
}

TEST(KelvinTable, RowOutsideTheTableLeavesThePixel)
{
    CKelvinLut lut;
    float r = 10.0f, g = 20.0f, b = 30.0f;
    // Row 35 lies outside the table and must be a no-op on all three channels.
    lut.Apply(&r, &g, &b, 35);
    EXPECT_EQ(r, 10.0f);
    EXPECT_EQ(g, 20.0f);
    EXPECT_EQ(b, 30.0f);
}

TEST(KelvinTable, SwitchingRowsRebuildsTheTables)
{
    CKelvinLut lut;
    float r = 200.0f, g = 200.0f, b = 200.0f;
    lut.Apply(&r, &g, &b, 0);
    const float warmBlue = b;
    r = g = b = 200.0f;
    lut.Apply(&r, &g, &b, 34);
    // GetRow reports the row whose tables were last built.
    EXPECT_EQ(lut.GetRow(), 34);
    EXPECT_EQ(b, 200.0f);  // 30000 K keeps blue
    EXPECT_LT(r, 200.0f);
    r = g = b = 200.0f;
    lut.Apply(&r, &g, &b, 0);
    EXPECT_EQ(b, warmBlue);
}
