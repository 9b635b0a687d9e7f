#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "create/core/AlignBrightness.h"

// A grey ramp and the same ramp two times brighter, its upper half clipped: the unclipped
// levels go back to the reference's exactly, the clipped ones to the middle of the reference's
// bright part (levels 128..199), not to its top.
TEST(AlignBrightness, MatchingUndoesAnExposureAndCentresClippedLevels)
{
    std::vector<std::uint8_t> reference, current;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int v = 0; v < 200; ++v) {
            reference.insert(reference.end(), 3, std::uint8_t(v));
            current.insert(current.end(), 3, std::uint8_t(std::min(255, 2 * v)));
        }
    MatchCropBrightness(reference.data(), current.data(), int(reference.size() / 3));
    for (std::size_t i = 0; i < reference.size(); ++i)
        EXPECT_EQ(reference[i] < 128 ? reference[i] : 163, current[i]) << i;
}
