/*
 * Checks how CMixerTriangle paints by grabbing it into an image and reading single pixels. One
 * test checks the frame and marker colours of a flat, non-sphere triangle. The other checks that a
 * grab of a parent panel comes out fully opaque in both flat and sphere modes.
 */
#include "ui/MixerTriangle.h"

#include "QtTestApp.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(MixerTriangleTest, FrameAndMarkerUseThePaletteColours)
{
    TestApplication();
    CMixerTriangle picker;
    picker.resize(120, 120);
    picker.m_bSphere = false;
    picker.AddCorner(0, 255, 0x0000FF);
    picker.AddCorner(255, 255, 0xFF0000);
    picker.AddCorner(127, 0, 0x00FF00);
    picker.SetMarker(128, 128);
    const QImage image = picker.Grab();
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x848996u);   // RGB(132, 137, 150)
    EXPECT_EQ(image.pixel(3, 3) & 0xFFFFFF, 0x787E88u);   // RGB(120, 126, 136)
    EXPECT_EQ(image.pixel(4, 4) & 0xFFFFFF, 0x5C6169u);   // RGB(92, 97, 105)
    // The marker's 0–255 coordinate is scaled onto a 110-pixel span and offset by 5. For 128 that
    // is int(110 × 0.50196 + 5) = int(60.2) = 60, so mx and my are both 60.
    const int mx = int(110 * (128 / 255.0f) + 5), my = mx;
    EXPECT_EQ(image.pixel(mx, my) & 0xFFFFFF, 0xD67070u);  // RGB(214, 112, 112)
    // Four pixels left of the marker's centre is expected to be black.
    EXPECT_EQ(image.pixel(mx - 4, my) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(image.pixel(mx, 10) & 0xFFFFFF, 0x882323u);  // RGB(136, 35, 35)
}

// A grab (a picture with alpha, as the gallery writes) shows the shaded picture opaque.
TEST(MixerTriangleTest, TheShadedPictureIsOpaqueInAGrab)
{
    TestApplication();
    // A panel inside a window, grabbed alone as the gallery does.
    QWidget window;
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 140, 140);
    auto* picker = new CMixerTriangle(panel);
    picker->setGeometry(10, 10, 120, 120);
    // One widget is used for both modes, switched through SetSphere before each grab.
    for (const bool sphere : {false, true}) {
        picker->SetSphere(sphere);
        // Converting to ARGB32 gives every pixel an alpha that qAlpha can read, whatever format
        // the grab produced.
        const QImage grabbed = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int transparent = 0;
        for (int y = 0; y < grabbed.height(); ++y)
            for (int x = 0; x < grabbed.width(); ++x)
                transparent += qAlpha(grabbed.pixel(x, y)) < 255;
        EXPECT_EQ(0, transparent) << "sphere " << sphere;
    }
}

}  // namespace
