/*
 * Checks CentredClientPosition, which returns the top-left of a client area whose frame (client
 * plus margins) is centred over the parent's frame and then moved to stay whole on a 1280 x 900
 * screen.
 */
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

// The frame is centred on the parent's and kept whole on the screen, title bar first.
TEST(WindowPlacementTest, TheFrameIsCentredOverTheParentAndWholeOnTheScreen)
{
    const QRect screen(0, 0, 1280, 900);
    const QMargins frame(1, 20, 1, 5);  // a title bar of 20 pixels
    const struct {
        const char* what;
        QRect parentFrame;
        QSize client;
        QMargins frame;
        QPoint expected;
    } cases[] = {
        {"centred", QRect(164, 139, 932, 543), QSize(613, 412), frame, QPoint(323, 212)},
        {"no frame", QRect(164, 139, 932, 543), QSize(613, 412), QMargins(), QPoint(323, 205)},
        {"parent at the corner: the title bar stays on the screen", QRect(-400, -300, 500, 400), QSize(613, 412),
         frame, QPoint(1, 20)},
        {"parent at the far corner", QRect(1100, 800, 500, 400), QSize(613, 412), frame, QPoint(1280 - 1 - 613, 900 - 5 - 412)},
        {"wider and taller than the screen: its top-left corner shows", QRect(0, 0, 1280, 900), QSize(1400, 1000), frame,
         QPoint(1, 20)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentredClientPosition(c.parentFrame, c.client, c.frame, screen), c.expected) << c.what;
}
