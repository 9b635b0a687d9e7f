/*
 * Checks the per-method control specs against the engine's parameter block layouts and against
 * each other. Every block field that feeds a row must be re-ranged, and its slider limits divided
 * by the row's scale k must equal the engine's range for that row. The captions, row states and
 * menu or tuner flags are checked per method, including the hidden method -1. Slider positions are
 * checked to truncate toward zero, with NaN mapped to 0 and oversized values held at INT_MAX.
 */
#include "tonemap/dialogcore/MethodRows.h"
#include "tonemap/engine/ParameterBlocks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

// Every row a method's block feeds is re-ranged, and its slider spans exactly the range the
// engine keeps its values to.
TEST(MethodRowsTest, RowsOfEveryBlockFieldMatchTheEngineRanges)
{
    for (const ParameterBlockLayout& layout : ParameterBlockLayouts()) {
        SCOPED_TRACE(layout.method);
        const MethodControlSpec* spec = FindMethodControlSpec(layout.method);
        ASSERT_NE(spec, nullptr);
        const std::array<RowRange, 6> ranges = MethodRowRanges(layout.method);
        for (const ParameterField& field : layout.fields) {
            // The gamma field has no method row, so it has no row spec to compare.
            if (field.row == kGammaField)
                continue;
            // Field rows are numbered from 1 while the spec and range arrays start at 0, so row 1
            // is element 0.
            const MethodRowSpec& row = spec->rows[std::size_t(field.row - 1)];
            const RowRange& range = ranges[std::size_t(field.row - 1)];
            ASSERT_TRUE(row.reranged) << field.key;
            // Slider positions are value times k, so dividing the position limits by k must give
            // back the engine's minimum and maximum.
            EXPECT_DOUBLE_EQ(row.minPos / row.k, range.minimum) << field.key;
            EXPECT_DOUBLE_EQ(row.maxPos / row.k, range.maximum) << field.key;
        }
    }
    // Method 6 and method -2 have no spec. -1 is the hidden method and has one.
    EXPECT_EQ(FindMethodControlSpec(6), nullptr);
    EXPECT_EQ(FindMethodControlSpec(-2), nullptr);
}

TEST(MethodRowsTest, CaptionsStatesAndButtonsFollowTheMethod)
{
    const struct {
        int method;
        const char* row1;
        RowState row1State;
        const char* row2;
        RowState row6State;
        bool lightMask, vivid, tuner;
    } cases[] = {
        {0, "Brightness", RowState::Enabled, "Color Saturation", RowState::Enabled, true, true, true},
        {1, "Brightness", RowState::Off, "Natural/Saturated", RowState::Enabled, false, true, true},
        {2, "Brightness", RowState::Enabled, "Bighten Shadows (Dodge)", RowState::Hidden, false, false, false},
        {3, "Brightness", RowState::Off, "Color Saturation", RowState::Hidden, false, true, false},
        {4, "Brightness", RowState::Enabled, "Color Saturation", RowState::Hidden, false, true, false},
        {5, "Brightness", RowState::Enabled, "Color Saturation", RowState::Hidden, false, true, false},
        {-1, "Color Contrast", RowState::Enabled, "Color Saturation", RowState::Hidden, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // Each listed method, -1 included, must have a spec, since it is dereferenced without a
        // check.
        const MethodControlSpec& spec = *FindMethodControlSpec(c.method);
        EXPECT_STREQ(spec.rows[0].caption, c.row1);
        EXPECT_EQ(spec.rows[0].state, c.row1State);
        EXPECT_STREQ(spec.rows[1].caption, c.row2);
        EXPECT_EQ(spec.rows[5].state, c.row6State);
        EXPECT_EQ(spec.lightMaskMenuEnabled, c.lightMask);
        EXPECT_EQ(spec.vividMenuShown, c.vivid);
        EXPECT_EQ(spec.lightTunerShown, c.tuner);
    }
    // Auto-Adaptive greys rows 1 and 2 with the previous method's range; Photographic keeps row 4.
    EXPECT_FALSE(FindMethodControlSpec(3)->rows[0].reranged);
    EXPECT_FALSE(FindMethodControlSpec(4)->rows[3].reranged);
    EXPECT_EQ(FindMethodControlSpec(4)->rows[3].caption, nullptr);
    EXPECT_STREQ(FindMethodControlSpec(4)->rows[2].caption, "Sharpnes");
}

TEST(MethodRowsTest, PositionsAreTruncatedTowardZero)
{
    EXPECT_EQ(SliderPosition(17.0, 10), 170);     // Eye Catching's default brightness on 60..300
    // 0.389 × 100 = 38.9, which truncates to 38.
    EXPECT_EQ(SliderPosition(0.389, 100), 38);
    // -3.65 × 10 = -36.5, which truncates toward zero to -36, not down to -37.
    EXPECT_EQ(SliderPosition(-3.65, 10), -36);
    EXPECT_EQ(SliderPosition(std::nan(""), 100), 0);
    // A product beyond the int range is held at INT_MAX instead of overflowing.
    EXPECT_EQ(SliderPosition(1e300, 100), INT_MAX);
}
