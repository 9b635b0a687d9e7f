#include <gtest/gtest.h>

#include "create/core/AlignOverlay.h"

TEST(AlignOverlay, BisectorsMeetAtTheRotationCentre)
{
    struct Case {
        const char* name;
        int a[4], b[4];
        bool meet;
        float x, y;
    } cases[] = {
        // (30, 20) and (10, 0) turned by 90 degrees about (10, 20).
        {"quarter turn", {30, 20, 10, 40}, {10, 0, 30, 20}, true, 10.0f, 20.0f},
        // (-40, 0) and (0, 40) turned by 180 degrees about the origin.
        {"half turn", {-40, 0, 40, 0}, {0, 40, 0, -40}, true, 0.0f, 0.0f},
        {"parallel", {0, 0, 10, 0}, {0, 5, 10, 5}, false, 0, 0},
        {"same line twice", {0, 0, 6, 8}, {0, 0, 6, 8}, false, 0, 0},
        {"zero length", {3, 3, 3, 3}, {0, 0, 10, 4}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineBisector a(c.a[0], c.a[1], c.a[2], c.a[3]), b(c.b[0], c.b[1], c.b[2], c.b[3]);
        float x = -1, y = -1;
        ASSERT_EQ(c.meet, IntersectBisectors(a, b, x, y));
        if (c.meet) {
            EXPECT_FLOAT_EQ(c.x, x);
            EXPECT_FLOAT_EQ(c.y, y);
        }
    }
}

TEST(AlignOverlay, BisectorSegmentsCrossTheWorkArea)
{
    int xa, ya, xb, yb;
    // A horizontal displacement: its bisector is the vertical line through the middle.
    ASSERT_TRUE(LineBisector(10, 50, 30, 50).Segment(200, 100, xa, ya, xb, yb));
    EXPECT_EQ(20, xa);
    EXPECT_EQ(20, xb);
    EXPECT_EQ(0, ya);
    EXPECT_EQ(100, yb);
    // A vertical displacement: the horizontal line through the middle, edge to edge.
    ASSERT_TRUE(LineBisector(10, 40, 10, 60).Segment(200, 100, xa, ya, xb, yb));
    EXPECT_EQ(0, xa);
    EXPECT_EQ(50, ya);
    EXPECT_EQ(200, xb);
    EXPECT_EQ(50, yb);
    EXPECT_FALSE(LineBisector(5, 5, 5, 5).Segment(200, 100, xa, ya, xb, yb));
}

TEST(AlignOverlay, ViewSpaceMapsOntoTheWorkAreaAtBothZooms)
{
    WorkAreaMapping map{640, 480, 30, -20, 1};
    // The view position lands at the work area's centre.
    EXPECT_EQ(320, map.ViewToWidgetX(30));
    EXPECT_EQ(240, map.ViewToWidgetY(-20));
    // The reference's pixel (0, 0) of a 1000 x 800 picture.
    EXPECT_EQ(320 - 30 - 500, map.PictureToWidgetX(0, 1000));
    EXPECT_EQ(240 + 20 - 400, map.PictureToWidgetY(0, 800));

    // At 2x the centre stays put and distances from it double, as the picture does.
    map.zoom = 2;
    EXPECT_EQ(320, map.ViewToWidgetX(30));
    EXPECT_EQ(240, map.ViewToWidgetY(-20));
    EXPECT_EQ(320 + 2 * 15, map.ViewToWidgetX(45));
    EXPECT_EQ(240 - 2 * 7, map.ViewToWidgetY(-27));
    EXPECT_FLOAT_EQ(320.0f + 2 * 15.5f, map.ViewToWidgetX(45.5f));
}
