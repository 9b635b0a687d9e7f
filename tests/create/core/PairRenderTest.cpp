#include <gtest/gtest.h>

#include <vector>

#include "create/core/PairRender.h"
#include "image/PinList.h"

namespace {

// A view pair where each pixel's value says where it is: reference (x, y, 0), current
// (x, y, 100).
struct ViewPair {
    int width, height;
    std::vector<std::uint8_t> reference, current, out;
    PairRenderInput in;

    ViewPair(int w, int h) : width(w), height(h), reference(std::size_t(w) * h * 3), current(reference.size()),
                             out(reference.size(), 7)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* r = &reference[(std::size_t(y) * w + x) * 3];
                std::uint8_t* c = &current[(std::size_t(y) * w + x) * 3];
                r[0] = c[0] = std::uint8_t(x);
                r[1] = c[1] = std::uint8_t(y);
                r[2] = 0;
                c[2] = 100;
            }
        in.reference = reference.data();
        in.current = current.data();
        in.viewWidth = w;
        in.viewHeight = h;
    }
    const std::uint8_t* At(int x, int y) const { return &out[(std::size_t(y) * width + x) * 3]; }
};

}  // namespace

TEST(PairRender, DiffShowsTheShiftedDifferenceAndItsMean)
{
    ViewPair pair(40, 30);
    pair.in.difference = true;
    pair.in.offsetX = 3;  // the current crop's pixel (x - 3, y) lies on the reference's (x, y)
    const PairRenderResult result = RenderPairPixels(pair.in, pair.out.data(), 0, 0, 40, 30);
    EXPECT_EQ(40 * 30, result.pixels);
    const std::uint8_t* p = pair.At(10, 5);
    EXPECT_EQ(3, p[0]);
    EXPECT_EQ(0, p[1]);
    EXPECT_EQ(100, p[2]);
    // Columns 0..2 repeat the crop's first column: differences 0, 1, 2 there.
    EXPECT_EQ(1, pair.At(1, 0)[0]);
    // Each pixel adds trunc((|dR| + 0 + 100) / 3).
    long long expected = 0;
    for (int x = 0; x < 40; ++x)
        expected += 30 * ((std::min(x, 3) + 100) / 3);
    EXPECT_EQ(expected, result.differenceSum);
}

TEST(PairRender, MixAveragesAndOnlyTheDirtyRectangleIsTouched)
{
    ViewPair pair(40, 30);
    const PairRenderResult result = RenderPairPixels(pair.in, pair.out.data(), 5, 6, 15, 10);
    EXPECT_EQ(10 * 4, result.pixels);
    EXPECT_EQ(0, result.differenceSum);
    EXPECT_EQ(5, pair.At(5, 6)[0]);
    EXPECT_EQ(50, pair.At(5, 6)[2]);  // (0 + 100) * 128 >> 8
    EXPECT_EQ(7, pair.At(4, 6)[0]);
    EXPECT_EQ(7, pair.At(15, 9)[0]);
}

TEST(PairRender, TwoTimesZoomShowsTheCentreHalfMagnified)
{
    ViewPair pair(40, 32);
    RenderPairPixels(pair.in, pair.out.data(), 0, 0, 40, 32);
    // Work-area pixel (x, y) shows view pixel (x / 2 + 10, y / 2 + 8).
    pair.in.zoom = 2;
    RenderPairPixels(pair.in, pair.out.data(), 0, 0, 40, 32);
    EXPECT_EQ(10, pair.At(0, 0)[0]);
    EXPECT_EQ(8, pair.At(0, 0)[1]);
    EXPECT_EQ(10, pair.At(1, 1)[0]);
    EXPECT_EQ(29, pair.At(39, 31)[0]);
    EXPECT_EQ(23, pair.At(39, 31)[1]);
}

TEST(PairRender, PinsShiftTheCurrentCropByTheirOffset)
{
    ViewPair pair(40, 30);
    CPinList pins;
    pins.Add(20, 15, -2, 0);  // one pin: the whole picture shifts by its offset
    pair.in.pins = &pins;
    pair.in.offsetX = 9;      // ignored under pins
    pair.in.difference = true;
    RenderPairPixels(pair.in, pair.out.data(), 0, 0, 40, 30);
    EXPECT_EQ(2, pair.At(10, 10)[0]);  // current pixel 12 on reference pixel 10
}

TEST(PairRender, MaskValuesAboveTenTintRed)
{
    const struct {
        int mask;
        std::uint8_t r, g, b;
    } cases[] = {
        {0, 100, 100, 100}, {10, 100, 100, 100}, {11, 103, 98, 98}, {255, 176, 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        std::uint8_t rgb[3] = {100, 100, 100};
        TintMaskedPixel(rgb, std::uint8_t(c.mask));
        EXPECT_EQ(c.r, rgb[0]);
        EXPECT_EQ(c.g, rgb[1]);
        EXPECT_EQ(c.b, rgb[2]);
    }
    // In the render the mask is looked up at the reference pixel under the view pixel.
    ViewPair pair(20, 10);
    std::vector<std::uint8_t> mask(100 * 50, 0);
    mask[std::size_t(25) * 100 + 45] = 255;  // the crop starts at (40, 20) of the reference
    pair.in.mask = mask.data();
    pair.in.referenceWidth = 100;
    pair.in.referenceHeight = 50;
    pair.in.referenceLeft = 40;
    pair.in.referenceTop = 20;
    RenderPairPixels(pair.in, pair.out.data(), 0, 0, 20, 10);
    EXPECT_EQ((5 * 129 + 255 * 127) >> 8, pair.At(5, 5)[0]);  // Mix of 5 and 5, tinted
    EXPECT_EQ(4, pair.At(4, 5)[0]);
}
