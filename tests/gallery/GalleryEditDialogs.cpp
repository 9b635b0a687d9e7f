/*
 * Writes gallery pictures of the Resize HDR and Sharpen HDR dialogs. Each dialog is created as a
 * top-level window, saved through SavePagePicture and destroyed. The sharpen dialog previews a
 * synthetic image that FillScene paints into a CHdrImage; the dialog gets only the image's
 * address, so the image must outlive it.
 */
#include "GalleryGrab.h"
#include "GalleryEditDialogs.h"

#include "create/dialog/ResizeHdrDlg.h"
#include "create/dialog/SharpenHdrDlg.h"
#include "image/HdrImage.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Soft rings of colour on a bright sky: edges for the sharpen preview to show.
void FillScene(CHdrImage& image, int width, int height)
{
    // Four bytes per pixel; the size is computed in size_t so width*height*4 cannot overflow int.
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.get() + (std::size_t(y) * width + x) * 4;
            // Distance from the centre in steps of 12 pixels, so bands alternate every 12 pixels:
            // a pixel 30 away gives 2.5, int 2, an even band.
            const double ring = std::hypot(x - width / 2.0, y - height / 2.0) / 12.0;
            const bool band = int(ring) % 2 == 0;
            p[0] = std::uint8_t(band ? 240 : 130);
            p[1] = std::uint8_t(band ? 140 : 200);
            // A ramp from 128 at the left to 254 at the right edge of a 600-wide scene (128 +
            // 599*127/600); the next byte runs 126 to 129 down the height.
            p[2] = std::uint8_t(128 + (x * 127) / width);
            p[3] = std::uint8_t(126 + (y * 4) / height);
        }
    image.AdoptPixels(std::move(pixels), width, height);
}

// scene stays alive on the stack until after DestroyWindow, since the dialog holds only a pointer
// to it.
bool GrabSharpen(const QString& folder, const char* name, int width, int height)
{
    CHdrImage scene;
    FillScene(scene, width, height);
    CSharpenHdrDlg sharpen;
    sharpen.m_pHdr = &scene;
    sharpen.Create(nullptr);
    const bool saved = SavePagePicture(&sharpen, folder, name);
    sharpen.DestroyWindow();
    return saved;
}

}  // namespace

int GrabEditDialogPages(const QString& folder)
{
    int written = 0;
    bool ok = true;
    {
        // The two numbers are the source size the dialog starts from.
        CResizeHdrDlg resize(4288, 2848);
        resize.Create(nullptr);
        // The call comes before && ok so every picture is still attempted after an earlier one
        // failed.
        ok = SavePagePicture(&resize, folder, "dialog-resize-hdr") && ok;
        // Types a new width into the field, so the second picture shows the dialog after an edit.
        SetWindowText(resize.GetDlgItem(IDC_RESIZE_WIDTH), QStringLiteral("640"));
        ok = SavePagePicture(&resize, folder, "dialog-resize-hdr-640") && ok;
        resize.DestroyWindow();
        // Counts pictures attempted; any failure turns the result into -1 anyway.
        written += 2;
    }
    // A picture larger than the preview, and one smaller that sits centred on black.
    ok = GrabSharpen(folder, "dialog-sharpen-hdr", 600, 400) && ok;
    ok = GrabSharpen(folder, "dialog-sharpen-hdr-small-picture", 120, 90) && ok;
    written += 2;
    return ok ? written : -1;
}
