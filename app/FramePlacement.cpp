/*
 * Reads, writes and checks the main window's saved placement. Reading fails when any of the five
 * values is missing, and it builds the rectangle from left and top, with width equal to right
 * minus left. Writing stores the edges back in the same form. UsablePlacement turns down
 * maximised, too small or off-screen placements, so the caller opens maximised instead.
 */
#include "app/FramePlacement.h"

#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"

using namespace ProfileKeys;

std::optional<FramePlacement> ReadFramePlacement()
{
    int values[5];
    const char* names[5] = {kStatus, kTop, kLeft, kBottom, kRight};
    for (int i = 0; i < 5; ++i) {
        // -1 is both the default for a missing key and a value that makes the whole placement
        // unusable.
        values[i] = CProfile::GetProfileInt(kFrame, names[i], -1);
        if (values[i] == -1)
            return std::nullopt;
    }
    FramePlacement placement;
    placement.status = values[0];
    placement.normal = QRect(values[2], values[1], values[4] - values[2], values[3] - values[1]);
    return placement;
}

void WriteFramePlacement(const FramePlacement& placement)
{
    const QRect& r = placement.normal;
    CProfile::WriteProfileInt(kFrame, kStatus, placement.status);
    CProfile::WriteProfileInt(kFrame, kTop, r.top());
    CProfile::WriteProfileInt(kFrame, kLeft, r.left());
    // Bottom and right are stored as top + height and left + width, matching the subtraction on
    // reading; for example, left 10 and width 800 store right 810.
    CProfile::WriteProfileInt(kFrame, kBottom, r.top() + r.height());
    CProfile::WriteProfileInt(kFrame, kRight, r.left() + r.width());
}

std::optional<QRect> UsablePlacement(const FramePlacement& placement, const QRect& workArea,
                                     const QList<QRect>& screens)
{
    if (placement.status == kShowMaximized)
        return std::nullopt;
    if (placement.normal.width() < kMinimumFrameWidth || placement.normal.height() < kMinimumFrameHeight)
        return std::nullopt;
    // The saved rectangle is in work-area coordinates, so it is shifted by the work area's corner
    // before being tested against the screens.
    const QRect onScreen = placement.normal.translated(workArea.topLeft());
    for (const QRect& screen : screens) {
        const QRect shared = screen.intersected(onScreen);
        // Enough of the window to grab its caption.
        if (shared.width() >= 100 && shared.height() >= 50)
            return onScreen;
    }
    return std::nullopt;
}
