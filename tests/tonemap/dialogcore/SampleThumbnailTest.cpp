#include "tonemap/dialogcore/SampleThumbnail.h"

#include <gtest/gtest.h>

TEST(SampleThumbnailTest, FitsThePictureWidthFirstWithAMargin)
{
    struct Case {
        int pw, ph, cw, ch, tw, th;
    };
    const Case cases[] = {
        {400, 200, 240, 160, 236, 118},  // wide: the width decides
        {200, 400, 240, 160, 78, 156},   // tall: the height decides
        {240, 160, 240, 160, 236, 157},  // same shape: fits by width
        {0, 100, 240, 160, 1, 1},        // no picture: never an empty image
        {100, 100, 3, 3, 1, 1},          // a control smaller than the margin
    };
    for (const Case& c : cases) {
        const SampleThumbSize size = FitThumbnail(c.pw, c.ph, c.cw, c.ch);
        EXPECT_EQ(size.width, c.tw) << c.pw << "x" << c.ph;
        EXPECT_EQ(size.height, c.th) << c.pw << "x" << c.ph;
    }
}
