/*
 * Renders small 24-bit previews from a merged HDR image or from an 8-bit picture, each through a
 * temporary tone-mapping engine. The two HDR entry points first size out to the merged image and
 * then map into its pixels. The pseudo-HDR one copies the picture to 24 bits and maps that copy in
 * place.
 */
#include "create/core/PreviewRendering.h"

#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "tonemap/engine/ToneMapEngine.h"

namespace {
bool CreateRgb(const CHdrImage& merged, CBitmapImage& out)
{
    // Create returning 0 counts as success; a merged image without data leaves out untouched and
    // gives false.
    return merged.HasData() && out.Create(merged.GetWidth(), merged.GetHeight(), 24) == 0;
}

void MapEyeCatching(CHdrImage& merged, float smoothness, CBitmapImage& out)
{
    CToneMapEngine engine;
    engine.MapEyeCatching(out.GetPixels(), &merged, -1.0f, 1.0f, 0.1f, 4.0f, 0.6f, smoothness, 1.0f, false, false,
                          false, 0, false, 0.0f, 0);
}
}  // namespace

bool RenderSimulatorPreview(CHdrImage& merged, int method, CBitmapImage& out)
{
    if (!CreateRgb(merged, out))
        return false;
    // Any method other than SIM_AUTO_ADAPTIVE takes the eye-catching mapping.
    if (method == SIM_AUTO_ADAPTIVE) {
        CToneMapEngine engine;
        engine.MapForDisplay(out.GetPixels(), &merged, 1.0f);
    } else {
        MapEyeCatching(merged, 0.0f, out);
    }
    return true;
}

bool RenderFullHdrPreview(CHdrImage& merged, CBitmapImage& out)
{
    if (!CreateRgb(merged, out))
        return false;
    // Differs from the simulator's eye-catching preview only in smoothness, 0.1 instead of 0.
    MapEyeCatching(merged, 0.1f, out);
    return true;
}

bool RenderPseudoHdrPreview(const CBitmapImage& picture, CBitmapImage& out)
{
    // ExpandTo24 copies a 24-bit picture as it is.
    if (picture.ExpandTo24(out) != 0 || !out.HasPixels())
        return false;
    CToneMapEngine engine;
    // The 8-bit variant works on out's own bytes with its width and height; no HDR image is
    // involved.
    engine.MapPseudoEyeCatching8(out.GetPixels(), out.GetWidth(), out.GetHeight(), 0.1f, 1.0f, 0.1f, 4.0f, 0.6f, 0.1f,
                                 1.0f, false, false, false, 0, false, 0.0f, 0);
    return true;
}
