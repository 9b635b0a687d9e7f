#pragma once
// The main window's placement in the profile's "Frame" section: show state and the normal
// rectangle in work-area coordinates. A placement is only used when it is complete, big
// enough and on some screen; a window closed minimised comes back normal or maximised.

#include <QList>
#include <QRect>

#include <optional>

struct FramePlacement {
    int status = -1;  // 1 normal, 3 maximised
    QRect normal;     // work-area coordinates
};

inline constexpr int kShowNormal = 1;
inline constexpr int kShowMaximized = 3;
inline constexpr int kMinimumFrameWidth = 320;
inline constexpr int kMinimumFrameHeight = 240;

// nullopt when any value is missing or -1.
std::optional<FramePlacement> ReadFramePlacement();
void WriteFramePlacement(const FramePlacement& placement);

// The screen rectangle to open at, or nullopt to open maximised instead.
std::optional<QRect> UsablePlacement(const FramePlacement& placement, const QRect& workArea,
                                     const QList<QRect>& screens);
