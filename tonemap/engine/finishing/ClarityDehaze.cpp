// "Add Clarity" and "De-Haze": local-contrast sharpening of two sizes.

#include <algorithm>

#include "image/ImageFilters.h"
#include "tonemap/engine/finishing/FinishingSteps.h"

namespace {

constexpr double kClaritySize = 1.7;
constexpr double kDehazeAmount = 0.12;

}  // namespace

double ClarityAmount(int width)
{
    // The amount grows with width: 1000 pixels gives 1.2, and the 1.9 cap is reached at 4500
    // pixels.
    return std::min(1.0 + 0.0002 * double(width), 1.9);
}

void ApplyClarity8(std::uint8_t* rgb, int width, int height)
{
    CImageFilters::HueWeightedSharpen8(rgb, width, height, kClaritySize, ClarityAmount(width), 0, 3);
}

void ApplyClarity16(std::uint16_t* rgb, int width, int height)
{
    CImageFilters::HueWeightedSharpen16(rgb, width, height, kClaritySize, ClarityAmount(width), 0, 3);
}

void ApplyDehaze8(std::uint8_t* rgb, int width, int height)
{
    CImageFilters::UnsharpMask8(rgb, width, height, 150.0, kDehazeAmount, 0, 3);
}

// Same amount as the 8-bit version, but the first number passed is 200 here against 150 there.
void ApplyDehaze16(std::uint16_t* rgb, int width, int height)
{
    CImageFilters::UnsharpMask16(rgb, width, height, 200.0, kDehazeAmount, 0, 3);
}
