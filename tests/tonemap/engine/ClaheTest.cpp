/*
 * Tests ApplyClahe on float planes. It takes a source, a destination, a radius and two factors,
 * and the tests treat the first factor as strength. The cases check that every pixel is written at
 * awkward sizes, and that the source is rescaled in place onto 0..255. They also check that
 * strength 0 nearly keeps values and that radius 1 acts globally. A flat picture must stay finite
 * and positive, and the result must be the same on 1 and 8 threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "image/FloatPlane.h"
#include "platform/base/Parallel.h"
#include "tonemap/engine/kernels/Clahe.h"

namespace {

// Allocates and fills a plane whose values repeat every 97 steps along a row. A small per-row
// offset is added, and the left third of the width is raised by 200, so values run from 0 to about
// 297.
void FillPattern(FloatPlane& plane, int width, int height)
{
    plane.Allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane.Row(y)[x] = float((x * 37 + y * 11) % 97) + 0.25f * float(y % 5) + (x < width / 3 ? 200.0f : 0.0f);
}

// NaN fill, so any pixel ApplyClahe leaves unwritten fails the isfinite check.
void FillNan(FloatPlane& plane, int width, int height)
{
    plane.Allocate(width, height);
    for (std::size_t i = 0; i < plane.Count(); ++i)
        plane.data[i] = std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

TEST(Clahe, EveryPixelIsWrittenWhateverTheBandsAddUpTo)
{
    struct Case {
        int width, height;
        float radius;
    };
    // Truncated band heights fall short of these sizes (449 rows at radius 15, tiny pictures).
    const Case cases[] = {{7, 449, 15.0f}, {449, 7, 15.0f}, {400, 300, 4.0f}, {3, 2, 15.0f},
                          {1, 1, 1.0f},    {100, 1, 15.0f}, {333, 211, 7.3f}};
    for (const Case& c : cases) {
        FloatPlane src, dst;
        FillPattern(src, c.width, c.height);
        FillNan(dst, c.width, c.height);
        // Only the size and the radius vary here; both factors stay at 0.5.
        ApplyClahe(src, dst, c.radius, 0.5f, 0.5f);
        for (std::size_t i = 0; i < dst.Count(); ++i)
            ASSERT_TRUE(std::isfinite(dst.data[i])) << c.width << "x" << c.height << " r " << c.radius << " at " << i;
    }
}

TEST(Clahe, SourceIsNormalisedOntoTheByteRange)
{
    FloatPlane src, dst;
    FillPattern(src, 64, 48);
    dst.Allocate(64, 48);
    ApplyClahe(src, dst, 4.0f, 1.0f, 0.5f);
    // ApplyClahe rewrites src, so its extremes after the call show the rescale: the minimum is
    // exactly 0 and the maximum is 255 within 1e-3.
    float lo = 1e9f, hi = -1e9f;
    for (std::size_t i = 0; i < src.Count(); ++i) {
        lo = std::min(lo, src.data[i]);
        hi = std::max(hi, src.data[i]);
    }
    EXPECT_EQ(lo, 0.0f);
    EXPECT_NEAR(hi, 255.0f, 1e-3f);
}

TEST(Clahe, StrengthZeroIsNearlyTheIdentity)
{
    FloatPlane src, dst;
    FillPattern(src, 80, 60);
    dst.Allocate(80, 60);
    ApplyClahe(src, dst, 4.0f, 0.0f, 0.5f);
    // The tolerance is 0.5% of the value plus 0.01. It is relative for bright pixels and absolute
    // near zero.
    for (std::size_t i = 0; i < src.Count(); ++i)
        ASSERT_NEAR(dst.data[i], src.data[i], 0.005f * src.data[i] + 0.01f) << i;
}

TEST(Clahe, RadiusOneEqualisesGlobally)
{
    // With one tile the result depends on the value only, not on where the pixel is.
    FloatPlane src, dst;
    FillPattern(src, 50, 40);
    dst.Allocate(50, 40);
    ApplyClahe(src, dst, 1.0f, 1.0f, 1.0f);
    // Each pixel is compared with every 97th later pixel, to keep the number of pairs small.
    for (std::size_t i = 0; i < src.Count(); ++i)
        for (std::size_t j = i + 1; j < src.Count(); j += 97)
            if (src.data[i] == src.data[j]) {
                ASSERT_NEAR(dst.data[i], dst.data[j], 1e-3f);
            }
}

TEST(Clahe, FlatPictureStaysDefined)
{
    FloatPlane src, dst;
    src.Allocate(20, 10);
    dst.Allocate(20, 10);
    for (std::size_t i = 0; i < src.Count(); ++i)
        src.data[i] = 3.0f;
    ApplyClahe(src, dst, 4.0f, 1.0f, 0.5f);
    for (std::size_t i = 0; i < src.Count(); ++i) {
        // A flat source is rescaled to 255 everywhere, the top of the range, not to 0.
        ASSERT_EQ(src.data[i], 255.0f);
        ASSERT_TRUE(std::isfinite(dst.data[i]));
        ASSERT_GT(dst.data[i], 0.0f);  // a positive gain: the picture is not blacked out
        ASSERT_EQ(dst.data[i], dst.data[0]);
    }
}

TEST(Clahe, ResultDoesNotDependOnThreadCount)
{
    // Each run gets its own source, because ApplyClahe rescales its source in place.
    FloatPlane src1, src8, dst1, dst8;
    FillPattern(src1, 301, 203);
    FillPattern(src8, 301, 203);
    dst1.Allocate(301, 203);
    dst8.Allocate(301, 203);
    // Each call runs under its own worker count, and the count is set to 0 before the bytes are
    // compared.
    SetWorkerThreadCount(1);
    ApplyClahe(src1, dst1, 5.0f, 0.7f, 0.3f);
    SetWorkerThreadCount(8);
    ApplyClahe(src8, dst8, 5.0f, 0.7f, 0.3f);
    SetWorkerThreadCount(0);
    EXPECT_EQ(std::memcmp(dst1.data.get(), dst8.data.get(), dst1.Count() * sizeof(float)), 0);
}
