/*
 * Checks CompressGradientDomain on single luminance planes. A synthetic wide-range scene must come
 * out finite and positive, spread from near 0 to near 1, with the bright area still above the dark
 * one. Constant pictures of any size or level must give one fixed value, and the output must be
 * bitwise identical for any worker thread count. The progress callback is recorded to pin the
 * exact sequence of reported percentages. Scene builds the input plane and Values flattens a plane
 * for whole-buffer comparisons.
 */
#include "tonemap/engine/kernels/GradientDomainCompression.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Parallel.h"

namespace {

// A scene with about five decades: a dim room with a bright window.
FloatPlane Scene(int width, int height)
{
    FloatPlane plane;
    plane.Allocate(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For 160 x 120 the window covers x 81 to 119 and y 31 to 59, so the later sample at
            // (100, 45) lies inside it and (10, 10) lies in the room.
            const bool window = x > width / 2 && x < 3 * width / 4 && y > height / 4 && y < height / 2;
            // Room values step through 0.1 to 0.4 in 0.05 steps along diagonals, and window values
            // add x, so both regions carry small gradients of their own.
            plane.Row(y)[x] = window ? 5000.0f + float(x) : 0.1f + 0.05f * float((x + y) % 7);
        }
    }
    return plane;
}

std::vector<float> Values(const FloatPlane& plane)
{
    // Reads Count() floats from the start of data in order, so comparisons cover every value of
    // the plane.
    return std::vector<float>(plane.data.get(), plane.data.get() + plane.Count());
}

TEST(GradientDomainCompressionTest, CompressesTheRangeAndNormalises)
{
    const FloatPlane scene = Scene(160, 120);
    FloatPlane out;
    std::vector<int> steps;
    CompressGradientDomain(scene, out, 0.1f, 0.8f, [&steps](int percent) { steps.push_back(percent); });
    ASSERT_EQ(out.width, 160);
    ASSERT_EQ(out.height, 120);
    // The jump from 60 to 90 is part of the expected sequence, so any added, removed or reordered
    // progress report fails here.
    EXPECT_EQ(steps, (std::vector<int>{10, 20, 30, 40, 50, 60, 90}));
    float darkest = 1e30f, brightest = -1e30f;
    for (const float v : Values(out)) {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_GT(v, 0.0f);
        darkest = std::min(darkest, v);
        brightest = std::max(brightest, v);
    }
    // Reaching both ends shows the output is stretched over nearly the whole 0 to 1 range, not
    // only compressed.
    EXPECT_LT(darkest, 0.05f);
    EXPECT_GT(brightest, 0.9f);
    // The window is still brighter than the room, but no longer 50000 times brighter.
    const float room = out.Row(10)[10];
    const float window = out.Row(45)[100];
    EXPECT_GT(window, room);
    EXPECT_LT(window / room, 1000.0f);
}

// Pictures too small for a pyramid, a single pixel, a black picture and a flat one all give
// finite values; a flat result keeps exp(0) - 0.0001.
TEST(GradientDomainCompressionTest, SmallBlackAndFlatPicturesAreDefined)
{
    struct Case {
        int width, height;
        float value;
    };
    // Cases are one pixel, two black pictures and a flat picture at 2; all expect 0.9999, so for
    // constant input the result does not depend on size or level, zero included.
    for (const Case c : {Case{1, 1, 3.0f}, Case{20, 25, 0.0f}, Case{64, 40, 0.0f}, Case{64, 40, 2.0f}}) {
        FloatPlane flat;
        flat.Allocate(c.width, c.height);
        std::fill(flat.data.get(), flat.data.get() + flat.Count(), c.value);
        FloatPlane out;
        CompressGradientDomain(flat, out, 0.1f, 0.8f);
        for (const float v : Values(out))
            ASSERT_FLOAT_EQ(v, 0.9999f) << c.width << "x" << c.height << " of " << c.value;
    }

    // A 30 x 20 scene has real gradients but little room; only finiteness and positivity are
    // required here.
    FloatPlane small = Scene(30, 20);
    FloatPlane out;
    CompressGradientDomain(small, out, 0.1f, 0.8f);
    for (const float v : Values(out))
        ASSERT_TRUE(std::isfinite(v) && v > 0.0f);
}

TEST(GradientDomainCompressionTest, ResultDoesNotDependOnThreadCount)
{
    const FloatPlane scene = Scene(420, 330);
    FloatPlane single, many;
    SetWorkerThreadCount(1);
    CompressGradientDomain(scene, single, 0.1f, 0.8f);
    // Zero restores the default thread count for the tests that follow.
    SetWorkerThreadCount(0);
    CompressGradientDomain(scene, many, 0.1f, 0.8f);
    // EXPECT_EQ on the float vectors demands bit-identical results, not nearly equal ones.
    EXPECT_EQ(Values(single), Values(many));
}

}  // namespace
