/*
 * Checks that RecolorToolbarImage swaps each classic colour in the mapping for its program colour
 * in place. It keeps each pixel's alpha, and it leaves alone the given transparent key colour and
 * any fully transparent pixel. The first test mixes these cases in one row. The second pins every
 * entry of the table. The third renders real icons through ToolbarIcon and scans them against
 * ToolbarColorMap(). It checks that no classic colour is left and that at least one program colour
 * appears.
 */
#include "app/ToolbarIcons.h"

#include "QtTestApp.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <iterator>

TEST(ToolbarIconsTest, RecolouringReplacesClassicColoursOnceAndLeavesTransparencyAlone)
{
    TestApplication();
    QImage image(6, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(0, 128, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(2, 0, qRgb(1, 2, 3));           // not in the table
    // Grey (128,128,128) is a table entry that becomes (100,100,100). Here it is also passed as
    // the transparent key, which must win, so the pixel stays grey.
    image.setPixel(3, 0, qRgb(128, 128, 128));     // the transparent colour, though in the table
    image.setPixel(4, 0, qRgba(255, 0, 0, 0));     // fully transparent
    image.setPixel(5, 0, qRgba(128, 128, 0, 128)); // half transparent keeps its alpha
    // The image is ARGB32, not premultiplied, so pixel() below returns the stored channels
    // unchanged.
    RecolorToolbarImage(image, qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 151, 94));
    EXPECT_EQ(image.pixel(1, 0), qRgb(56, 218, 255));
    EXPECT_EQ(image.pixel(2, 0), qRgb(1, 2, 3));
    EXPECT_EQ(image.pixel(3, 0), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(4, 0), qRgba(255, 0, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(5, 0)), 128);
    // Only the colour bits are compared for the half-transparent pixel. Olive (128,128,0) becomes
    // (8,167,228), while its alpha of 128 is checked separately above.
    EXPECT_EQ(image.pixel(5, 0) & RGB_MASK, qRgb(8, 167, 228) & RGB_MASK);
}

TEST(ToolbarIconsTest, EveryClassicColourTakesTheProgramsColour)
{
    const struct {
        QRgb source, target;
    } cases[] = {
        {qRgb(0, 128, 0), qRgb(0, 151, 94)},     {qRgb(255, 0, 0), qRgb(172, 83, 164)},
        {qRgb(128, 0, 0), qRgb(123, 1, 126)},    {qRgb(0, 0, 255), qRgb(58, 123, 252)},
        {qRgb(0, 0, 128), qRgb(1, 81, 205)},     {qRgb(128, 128, 128), qRgb(100, 100, 100)},
        {qRgb(128, 128, 0), qRgb(8, 167, 228)},  {qRgb(192, 192, 192), qRgb(205, 198, 187)},
        {qRgb(255, 255, 0), qRgb(33, 218, 255)}, {qRgb(0, 255, 0), qRgb(56, 218, 255)},
    };
    QImage image(static_cast<int>(std::size(cases)), 1, QImage::Format_RGB32);
    for (int i = 0; i < image.width(); ++i)
        image.setPixel(i, 0, cases[i].source);
    // Magenta is in no row of the table, so as the key it spares nothing, and all ten entries are
    // recoloured, grey included.
    RecolorToolbarImage(image, qRgb(255, 0, 255));
    for (int i = 0; i < image.width(); ++i)
        EXPECT_EQ(image.pixel(i, 0), cases[i].target) << "entry " << i;
}

TEST(ToolbarIconsTest, PicturesHoldNoClassicColoursAfterRecolouring)
{
    TestApplication();
    // Id 0 is held to the same checks as the command ids: it too must render with no classic
    // colour and at least one program colour.
    for (int id : {ID_FILE_OPEN, ID_FILE_SAVE, ID_TONEMAP_HDR, ID_APP_ABOUT, ID_VIEW_BATCH, 0}) {
        const QImage image = ToolbarIcon(id).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        bool recoloured = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Fully transparent pixels are skipped; their colour bits are never shown, and
                // recolouring leaves them as they were.
                if (qAlpha(pixel) == 0)
                    continue;
                for (const ToolbarColorMapping& m : ToolbarColorMap()) {
                    EXPECT_NE(pixel & RGB_MASK, m.source & RGB_MASK) << "command " << id << " at " << x << "," << y;
                    // This flag shows the icon really went through the mapping, rather than simply
                    // never holding a classic colour.
                    recoloured |= (pixel & RGB_MASK) == (m.target & RGB_MASK);
                }
            }
        EXPECT_TRUE(recoloured) << "command " << id;
    }
}
