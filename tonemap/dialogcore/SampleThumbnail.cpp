#include "tonemap/dialogcore/SampleThumbnail.h"

#include <algorithm>

namespace {
constexpr int kMargin = 4;
}  // namespace

SampleThumbSize FitThumbnail(int pictureWidth, int pictureHeight, int controlWidth, int controlHeight)
{
    // A degenerate picture or control would divide by zero or give an empty image.
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return {1, 1};
    const double aspect = static_cast<double>(pictureWidth) / pictureHeight;
    int width = controlWidth - kMargin;
    int height = static_cast<int>(width / aspect);
    if (height > controlHeight) {
        height = controlHeight - kMargin;
        width = static_cast<int>(height * aspect);
    }
    return {std::max(width, 1), std::max(height, 1)};
}
