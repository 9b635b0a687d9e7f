/*
 * Checks UsablePlacement against one work area that is also the only screen: a saved placement is
 * used only when the table marks it so, and a used rectangle comes back moved by the work area's
 * top-left corner.
 */
#include "app/FramePlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(FramePlacementTest, OnlyASensibleNormalPlacementIsUsed)
{
    const QRect workArea(0, 30, 1920, 1050);
    const QList<QRect> screens{QRect(0, 30, 1920, 1050)};
    const struct {
        FramePlacement placement;
        bool used;
    } cases[] = {
        {{1, QRect(100, 50, 800, 600)}, true},
        {{3, QRect(100, 50, 800, 600)}, false},     // maximised
        {{1, QRect(5000, 50, 800, 600)}, false},    // off every screen
        {{1, QRect(100, 50, 100, 80)}, false},      // too small to use
        {{2, QRect(100, 50, 800, 600)}, true},      // closed minimised: back as a normal window
    };
    for (const auto& c : cases) {
        const auto rect = UsablePlacement(c.placement, workArea, screens);
        EXPECT_EQ(rect.has_value(), c.used) << c.placement.normal.x() << " status " << c.placement.status;
        if (rect) {
            // The saved rectangle is relative to the work area, so (100, 50) comes back at (100,
            // 80) when the work area starts at y 30.
            EXPECT_EQ(rect->topLeft(), c.placement.normal.topLeft() + workArea.topLeft());
        }
    }
}

}  // namespace
