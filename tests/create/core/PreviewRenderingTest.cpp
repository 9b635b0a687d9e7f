/*
 * Tests the preview renderers. With nothing to render, each one returns false and leaves the
 * output bitmap as it was. With a small merged picture, each one returns a 24-bit bitmap of the
 * source size. The pseudo-HDR preview is rendered from the simulator's bitmap rather than from the
 * HDR image.
 */
#include "create/core/PreviewRendering.h"

#include "image/BitmapImage.h"
#include "image/HdrImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// An odd-sized gradient so that the operators have something to map.
void FillGradient(CHdrImage& image, int width, int height)
{
    // Values step by 977 and wrap at 65536, so neighbouring channels differ widely; for example,
    // value 67 is 65459 and value 68 wraps to 900.
    std::vector<std::uint16_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint16_t(i * 977 % 65536);
    image.FromRgb48(rgb.data(), width, height);
}

// Row bytes stand in for width and depth here, and memcmp covers every byte of each row, padding
// included.
bool SamePixels(const CBitmapImage& a, const CBitmapImage& b)
{
    return a.GetHeight() == b.GetHeight() && a.GetRowBytes() == b.GetRowBytes() &&
           std::memcmp(a.GetPixels(), b.GetPixels(), std::size_t(a.GetRowBytes()) * a.GetHeight()) == 0;
}

TEST(PreviewRendering, NothingToRenderKeepsThePictureHeld)
{
    CHdrImage empty;
    CBitmapImage out;
    // The output starts as a 3 x 2 bitmap, so the size checks below show that a failed render
    // neither resizes nor replaces it.
    ASSERT_EQ(out.Create(3, 2, 24), 0);
    EXPECT_FALSE(RenderSimulatorPreview(empty, SIM_EYE_CATCHING, out));
    EXPECT_FALSE(RenderFullHdrPreview(empty, out));
    // A default-constructed bitmap serves as the empty source for the pseudo-HDR renderer, which
    // takes a bitmap rather than an HDR image.
    EXPECT_FALSE(RenderPseudoHdrPreview(CBitmapImage(), out));
    EXPECT_EQ(out.GetWidth(), 3);
    EXPECT_EQ(out.GetHeight(), 2);
}

TEST(PreviewRendering, EachPreviewIsA24BitPictureOfTheSourceSize)
{
    CHdrImage merged;
    FillGradient(merged, 7, 5);
    CBitmapImage eyeCatching, autoAdaptive, full, pseudo;
    ASSERT_TRUE(RenderSimulatorPreview(merged, SIM_EYE_CATCHING, eyeCatching));
    ASSERT_TRUE(RenderSimulatorPreview(merged, SIM_AUTO_ADAPTIVE, autoAdaptive));
    ASSERT_TRUE(RenderFullHdrPreview(merged, full));
    ASSERT_TRUE(RenderPseudoHdrPreview(eyeCatching, pseudo));
    for (const CBitmapImage* image : {&eyeCatching, &autoAdaptive, &full, &pseudo}) {
        EXPECT_EQ(image->GetWidth(), 7);
        EXPECT_EQ(image->GetHeight(), 5);
        EXPECT_EQ(image->GetBits(), 24);
    }
    // The simulator's two methods are different operators.
    EXPECT_FALSE(SamePixels(eyeCatching, autoAdaptive));
}

}  // namespace
