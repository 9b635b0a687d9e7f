/*
 * Tests the resize model, which keeps width, height, their percentages and a slider position in
 * step as each handler edits one field. The ratio flag decides whether the other dimension follows
 * the edited one. The tests also check that slider drags return exactly to the original size, that
 * a zero original gives zeros instead of dividing, and which field CheckSize names for sizes
 * outside the limits.
 */
#include <gtest/gtest.h>

#include "create/core/ResizeHdrModel.h"

namespace {
using Field = CResizeHdrModel::SizeField;

// Returns a model at its original size and 100 %, with the ratio flag set as each case asks.
CResizeHdrModel Started(int width, int height, bool preserveRatio = true)
{
    CResizeHdrModel model(width, height);
    model.m_bPreserveRatio = preserveRatio;
    model.StartAtOriginalSize();
    return model;
}

struct Fields {
    int width, height, widthPercent, heightPercent;
};

void ExpectFields(const CResizeHdrModel& model, Fields expected)
{
    EXPECT_EQ(model.m_nWidth, expected.width);
    EXPECT_EQ(model.m_nHeight, expected.height);
    EXPECT_EQ(model.m_nWidthPercent, expected.widthPercent);
    EXPECT_EQ(model.m_nHeightPercent, expected.heightPercent);
}
}  // namespace

TEST(ResizeHdrModel, StartsAtTheOriginalSizeAndFullSlider)
{
    const CResizeHdrModel model = Started(4000, 3000);
    ExpectFields(model, {4000, 3000, 100, 100});
    EXPECT_EQ(model.SliderPosition(), CResizeHdrModel::kSliderMax);
}

// One edit on a fresh model: which handler, the value, the ratio flag, what the fields hold.
TEST(ResizeHdrModel, EachFieldDrivesTheOthersFromTheOriginalSize)
{
    // In these cases the slider runs ten positions per percent: 500 is 50 % and 1500 is 150 %.
    // Position 505 drops to the whole percent 50 and reads back as 500. Pixel edits round down: a
    // height of 1000 on 4000 x 3000 gives a width of 4000 * 1000 / 3000 = 1333 and 33 %.
    const struct {
        const char* what;
        // Pointer to the member handler that receives the case's value.
        void (CResizeHdrModel::*handler)(int);
        int value;
        bool ratio;
        Fields expected;
        int slider;
    } cases[] = {
        {"slider 500", &CResizeHdrModel::OnSliderPosition, 500, true, {2000, 1500, 50, 50}, 500},
        {"slider 505 keeps whole percents", &CResizeHdrModel::OnSliderPosition, 505, true, {2000, 1500, 50, 50}, 500},
        {"slider 500 without ratio", &CResizeHdrModel::OnSliderPosition, 500, false, {2000, 3000, 50, 100}, 500},
        {"width 640", &CResizeHdrModel::OnWidthPixels, 640, true, {640, 480, 16, 16}, 160},
        {"width 0 keeps 1", &CResizeHdrModel::OnWidthPixels, 0, true, {1, 0, 0, 0}, 0},
        {"width 0 without ratio", &CResizeHdrModel::OnWidthPixels, 0, false, {0, 3000, 0, 100}, 0},
        {"height 1000 without ratio", &CResizeHdrModel::OnHeightPixels, 1000, false, {4000, 1000, 100, 33}, 1000},
        {"height 1000", &CResizeHdrModel::OnHeightPixels, 1000, true, {1333, 1000, 33, 33}, 330},
        {"150 % typed", &CResizeHdrModel::OnWidthPercent, 150, true, {6000, 4500, 150, 150}, 1500},
        {"height 25 %", &CResizeHdrModel::OnHeightPercent, 25, true, {1000, 750, 25, 25}, 250},
        {"height 25 % without ratio", &CResizeHdrModel::OnHeightPercent, 25, false, {4000, 750, 100, 25}, 1000},
        {"negative width", &CResizeHdrModel::OnWidthPixels, -400, true, {-400, -300, -10, -10}, -100},
    };
    // Each case starts from a fresh 4000 x 3000 model, so no edit carries over to the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CResizeHdrModel model = Started(4000, 3000, c.ratio);
        (model.*c.handler)(c.value);
        ExpectFields(model, c.expected);
        EXPECT_EQ(model.SliderPosition(), c.slider);
    }
}

// A float ratio puts 4288 x 2848 at 4288 x 2847 when the slider comes back to 100 %.
TEST(ResizeHdrModel, SliderDragsComeBackToTheOriginalSizeExactly)
{
    // Each size goes through five rounds of slider positions before returning to kSliderMax. The
    // fields must then hold the original size exactly, not a size rebuilt from a rounded ratio.
    for (const auto& [width, height] : {std::pair{6000, 4000}, {4288, 2848}, {7360, 4912}, {3000, 4500}}) {
        CResizeHdrModel model = Started(width, height);
        for (int round = 0; round < 5; ++round)
            for (int position : {100, 730, 110, 999, 450})
                model.OnSliderPosition(position);
        model.OnSliderPosition(CResizeHdrModel::kSliderMax);
        ExpectFields(model, {width, height, 100, 100});
    }
    // From 6000 x 4000, position 100 gives 10 %, which is 600 x 400.
    CResizeHdrModel model = Started(6000, 4000);
    model.OnSliderPosition(100);
    ExpectFields(model, {600, 400, 10, 10});
}

TEST(ResizeHdrModel, AnEmptyOriginalGivesZerosInsteadOfDividing)
{
    // With a 0 x 0 original, pixel edits leave zeros, the slider still sets 50 %, and CheckSize
    // then names the width.
    CResizeHdrModel model = Started(0, 0);
    model.OnWidthPixels(500);
    model.OnHeightPixels(300);
    model.OnSliderPosition(500);
    ExpectFields(model, {0, 0, 50, 50});
    EXPECT_EQ(model.CheckSize(), Field::Width);
}

TEST(ResizeHdrModel, SizeCheckNamesTheFieldOutsideThePictureLimits)
{
    // Each side must lie in 1..65535, and the product must not exceed 2^29 = 536870912. 32768 x
    // 16384 equals that limit and passes. 65535 x 8193 = 536928255 exceeds it and is reported as
    // the width.
    const struct {
        int width, height;
        Field expected;
    } cases[] = {
        {1, 1, Field::None},          {65535, 1, Field::None},        {32768, 16384, Field::None},
        {0, 5, Field::Width},         {-3, 5, Field::Width},          {65536, 1, Field::Width},
        {5, 0, Field::Height},        {1, 65536, Field::Height},      {5, -1, Field::Height},
        {65535, 8193, Field::Width},  // over 2^29 pixels
    };
    for (const auto& c : cases) {
        // The fields are set directly after construction, so CheckSize judges the current fields
        // rather than the 100 x 100 original.
        CResizeHdrModel model(100, 100);
        model.m_nWidth = c.width;
        model.m_nHeight = c.height;
        EXPECT_EQ(model.CheckSize(), c.expected) << c.width << " x " << c.height;
    }
}
