/*
 * Checks text measuring, text drawing and rectangle blending on plain RGB buffers. Canvas wraps a
 * filled buffer and reports the box of changed pixels, which the drawing tests compare with the
 * rectangle KitMeasureText returned. Text opacity is process-wide state set by KitSetTextOpacity,
 * so drawing tests set it before drawing and the opacity test puts it back to 1.0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/draw/KitText.h"

// Fontconfig keeps a few bytes of its parsed configuration for the life of the process;
// LeakSanitizer should not count them against the kit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

struct Canvas {
    int width, height;
    std::vector<std::uint8_t> rgb;
    Canvas(int w, int h, std::uint8_t value) : width(w), height(h), rgb(std::size_t(w) * h * 3, value) {}
    std::uint8_t* Data() { return rgb.data(); }
    std::size_t Stride() const { return std::size_t(width) * 3; }
    // Bounding box of the pixels that differ from value, empty when none do.
    KitRect Changed(std::uint8_t value) const
    {
        // Starts inverted, with width and height as left and top and 0 as right and bottom, so the
        // first changed pixel sets all four edges. Only the first byte of each pixel is compared.
        KitRect box{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (rgb[(std::size_t(y) * width + x) * 3] != value) {
                    box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
                }
        // A box that no pixel touched stays inverted and is reported as the default rectangle.
        return box.IsEmpty() ? KitRect{} : box;
    }
    int Max() const { return *std::max_element(rgb.begin(), rgb.end()); }
};

const unsigned kSingleBottom = KIT_DT_SINGLELINE | KIT_DT_BOTTOM;  // 0x28

}  // namespace

TEST(KitText, MeasureFollowsTheAlignment)
{
    // Single-line, bottom-aligned text must start at the left edge and end at the bottom. Right
    // alignment moves it without changing its width, and centring leaves opposite margins within
    // one pixel of each other.
    const KitRect rect{10, 10, 310, 110};
    KitRect left, right, centre, twoLines, oneLine;
    ASSERT_NE(KitMeasureText("Preview of Merged", "Arial", 12, rect, kSingleBottom, 0, left), 0);
    EXPECT_EQ(left.left, 10);
    EXPECT_EQ(left.bottom, 110);
    EXPECT_GT(left.Width(), 60);
    EXPECT_LT(left.Width(), 140);
    EXPECT_GE(left.Height(), 12);
    ASSERT_NE(KitMeasureText("Preview of Merged", "Arial", 12, rect, kSingleBottom | KIT_DT_RIGHT, 0, right), 0);
    EXPECT_EQ(right.right, 310);
    EXPECT_EQ(right.Width(), left.Width());
    ASSERT_NE(KitMeasureText("Preview of Merged", "Arial", 12, rect, KIT_DT_SINGLELINE | KIT_DT_CENTER | KIT_DT_VCENTER,
                             0, centre), 0);
    EXPECT_NEAR(centre.left - rect.left, rect.right - centre.right, 1);
    EXPECT_NEAR(centre.top - rect.top, rect.bottom - centre.bottom, 1);

    // With line breaks honoured, two lines are twice one line's height and start at the top. In
    // single-line mode both parts share one line, so the result is wider.
    ASSERT_NE(KitMeasureText("ab\ncd", "Arial", 12, rect, 0, 0, twoLines), 0);
    ASSERT_NE(KitMeasureText("ab\ncd", "Arial", 12, rect, KIT_DT_SINGLELINE, 0, oneLine), 0);
    EXPECT_EQ(twoLines.Height(), 2 * oneLine.Height());
    EXPECT_EQ(twoLines.top, rect.top);
    EXPECT_GT(oneLine.Width(), twoLines.Width());
}

TEST(KitText, DrawsInsideTheMeasuredBandAndTheRectangle)
{
    Canvas canvas(200, 40, 0);
    const KitRect rect{5, 5, 195, 35};
    KitRect bounds;
    // The measured band is taken first so the drawn ink can be checked against it, with one pixel
    // of slack left and right but none vertically.
    ASSERT_NE(KitMeasureText("Halvora Tg", "Arial", 12, rect, kSingleBottom, 0, bounds), 0);
    KitSetTextOpacity(1.0);
    ASSERT_NE(KitDrawText(canvas.Data(), canvas.width, canvas.height, canvas.Stride(), "Halvora Tg", "Arial", 12, 1,
                          rect, kSingleBottom, 0, KitRgb(255, 255, 255)), 0);
    const KitRect ink = canvas.Changed(0);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.left, bounds.left - 1);
    EXPECT_LE(ink.right, bounds.right + 1);
    EXPECT_GE(ink.top, bounds.top);
    EXPECT_LE(ink.bottom, bounds.bottom);
    EXPECT_EQ(canvas.Max(), 255);

    // A rectangle narrower than the text clips it.
    Canvas clipped(200, 40, 0);
    ASSERT_NE(KitDrawText(clipped.Data(), clipped.width, clipped.height, clipped.Stride(), "Halvora Tg", "Arial", 12, 1,
                          KitRect{5, 5, 20, 35}, kSingleBottom, 0, KitRgb(255, 255, 255)), 0);
    EXPECT_LE(clipped.Changed(0).right, 20);
}

TEST(KitText, OpacityScalesTheInk)
{
    Canvas half(100, 30, 0), none(100, 30, 0);
    KitSetTextOpacity(0.5);
    ASSERT_NE(KitDrawText(half.Data(), 100, 30, half.Stride(), "HHH", "Arial", 20, 0, KitRect{0, 0, 100, 30}, 0, 0,
                          KitRgb(255, 255, 255)), 0);
    EXPECT_EQ(half.Max(), 128);  // mono glyphs: full coverage at half opacity
    // Zero opacity must leave the canvas untouched.
    KitSetTextOpacity(0.0);
    ASSERT_NE(KitDrawText(none.Data(), 100, 30, none.Stride(), "HHH", "Arial", 20, 1, KitRect{0, 0, 100, 30}, 0, 0,
                          KitRgb(255, 255, 255)), 0);
    EXPECT_EQ(none.Max(), 0);
    // Back to full opacity so later tests draw at full strength.
    KitSetTextOpacity(1.0);
}

TEST(KitText, BlendRectMixesInsideTheClippedRectangle)
{
    std::vector<std::uint8_t> rgba = {100, 200, 50, 7, 100, 200, 50, 7, 100, 200, 50, 7};  // 3 x 1, 4 bytes a pixel
    // The rectangle reaches past the 3 × 1 picture on three sides, so only pixels 1 and 2 change.
    // At opacity 0.5 each channel goes halfway to blue: 100 to 50, 200 to 100, and 50 to 152.5,
    // rounded to 153. The fourth byte keeps its 7.
    ASSERT_NE(KitBlendRect(rgba.data(), 3, 1, 4, 12, KitRect{1, -5, 9, 9}, 0, 0.5, KitRgb(0, 0, 255)), 0);
    EXPECT_EQ(rgba, (std::vector<std::uint8_t>{100, 200, 50, 7, 50, 100, 153, 7, 50, 100, 153, 7}));
    std::vector<std::uint8_t> rgb = {10, 10, 10};
    ASSERT_NE(KitBlendRect(rgb.data(), 1, 1, 3, 3, KitRect{0, 0, 1, 1}, 0, 2.0, KitRgb(1, 2, 3)), 0);  // opacity capped
    // Capped at full opacity, the colour replaces the pixel outright.
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(KitText, BadArgumentsFail)
{
    KitRect bounds;
    KitSetLastError(KIT_OK);
    // A font size of 0 fails and sets KIT_ERR_BAD_PARAM; a null buffer and a 2-byte pixel size
    // must also fail.
    EXPECT_EQ(KitMeasureText("x", "Arial", 0, KitRect{0, 0, 10, 10}, 0, 0, bounds), 0);
    EXPECT_EQ(KitGetLastError(), KIT_ERR_BAD_PARAM);
    EXPECT_EQ(KitDrawText(nullptr, 1, 1, 3, "x", "Arial", 12, 1, KitRect{0, 0, 1, 1}, 0, 0, 0), 0);
    std::uint8_t pixel[3] = {};
    EXPECT_EQ(KitBlendRect(pixel, 1, 1, 2, 3, KitRect{0, 0, 1, 1}, 0, 0.5, 0), 0);
}
