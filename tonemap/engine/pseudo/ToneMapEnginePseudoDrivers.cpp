// Render drivers of the pseudo-HDR mode: Eye Catching and Ultra-Contrast on one ordinary
// photograph for a Quick, Full, 2x Fine or final render. False without a source; memory that
// runs out throws std::bad_alloc, which the dispatcher reports and turns into no result.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>

#include "platform/kit/resize/KitResize.h"
#include "tonemap/engine/RenderSizes.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/pseudo/PseudoSourceRows.h"

namespace {

constexpr KitColorRef kEmptyResultColor = 0x202020;  // dark grey until the operator writes

// Maps the source into out, with the dialog's gamma and finishing (finalLook) or without.
using PseudoOperator = std::function<void(std::uint8_t* out, const CPseudoSourceRows& source, bool finalLook)>;

// A picture operation that can only fail for want of memory here (the sizes are valid).
void Require(bool done)
{
    if (!done)
        throw std::bad_alloc();
}

RenderSizes PseudoRenderSizes(const CToneMapEngine& engine)
{
    return ComputeRenderSizes(engine.m_nPseudoWidth, engine.m_nPseudoHeight, engine.m_nPlaceholderWidth,
                              engine.m_nPlaceholderHeight);
}

// Box average when the picture shrinks in both directions, bilinear otherwise.
bool ResizePacked(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh)
{
    if (sw >= dw && sh >= dh)
        return KitResizeBoxAverage(src, sw, sh, std::size_t(sw) * 3, dst, dw, dh, std::size_t(dw) * 3, 3) != 0;
    return KitResizeBilinear(src, sw, sh, std::size_t(sw) * 3, dst, dw, dh, std::size_t(dw) * 3, 3) != 0;
}

bool ResizePacked(const std::uint16_t* src, int sw, int sh, std::uint16_t* dst, int dw, int dh)
{
    if (sw >= dw && sh >= dh)
        return KitResizeAverage16(src, sw, sh, std::size_t(sw) * 3, dst, dw, dh, std::size_t(dw) * 3, 3) != 0;
    return KitResizeBilinear16(src, sw, sh, std::size_t(sw) * 3, dst, dw, dh, std::size_t(dw) * 3, 3) != 0;
}

// The result at the source's size: a copy of an 8-bit source to map in place, or dark grey
// for the 16-bit operator to write into.
void RenderFullSize(CToneMapEngine& engine, const PseudoOperator& map)
{
    const int width = engine.m_nPseudoWidth;
    const int height = engine.m_nPseudoHeight;
    CBitmapImage& result = engine.m_result;
    if (engine.m_pPseudoSource8) {
        Require(result.CreateFromRgb24(engine.m_pPseudoSource8, width, height) == 0);
        map(result.GetPixels(), CPseudoSourceRows(result.GetPixels(), width, height), true);
        return;
    }
    Require(result.Create(width, height, 24) == 0);
    result.Fill(kEmptyResultColor);
    map(result.GetPixels(), CPseudoSourceRows(engine.m_pPseudoSource16, width, height), true);
}

// The result at another size, the source resized to it (mode 2 of the raster image).
void RenderResized(CToneMapEngine& engine, BitmapSize size, const PseudoOperator& map)
{
    const int width = engine.m_nPseudoWidth;
    const int height = engine.m_nPseudoHeight;
    CBitmapImage& result = engine.m_result;
    Require(result.Create(size.width, size.height, 24) == 0);
    if (engine.m_pPseudoSource8) {
        Require(ResizePacked(engine.m_pPseudoSource8, width, height, result.GetPixels(), size.width, size.height));
        map(result.GetPixels(), CPseudoSourceRows(result.GetPixels(), size.width, size.height), false);
        return;
    }
    result.Fill(kEmptyResultColor);
    std::unique_ptr<std::uint16_t[]> resized(new std::uint16_t[std::size_t(size.width) * std::size_t(size.height) * 3]);
    Require(ResizePacked(engine.m_pPseudoSource16, width, height, resized.get(), size.width, size.height));
    map(result.GetPixels(), CPseudoSourceRows(resized.get(), size.width, size.height), false);
}

// The preview shows the result reduced to the fit size.
void ShowReducedResult(CToneMapEngine& engine, BitmapSize fit)
{
    Require(engine.m_result.Resize(fit, 2) == 0);
    Require(engine.m_previewImage.CopyFrom(engine.m_result) == 0);
    engine.Host().RepaintPreview(true);
}

bool RenderPseudo(CToneMapEngine& engine, int type, const PseudoOperator& map)
{
    if (!engine.m_pPseudoSource8 && !engine.m_pPseudoSource16)
        return false;
    const RenderSizes sizes = PseudoRenderSizes(engine);
    switch (type) {
    case RENDER_FINAL:
    case RENDER_FULL: {
        CWaitCursorScope wait(engine.Host());
        RenderFullSize(engine, map);
        if (type == RENDER_FULL) {
            engine.Host().OpenFullPreview();
            ShowReducedResult(engine, sizes.fit);
        }
        engine.m_bResultStale = 1;
        return true;
    }
    case RENDER_FINE: {
        CWaitCursorScope wait(engine.Host());
        RenderResized(engine, sizes.fine, map);
        engine.Host().ShowFinePreview();
        ShowReducedResult(engine, sizes.fit);
        engine.m_bResultStale = 0;
        engine.RefreshPostProcessing();
        return true;
    }
    default:
        RenderResized(engine, sizes.fit, map);
        engine.RefreshPostProcessing();
        return true;
    }
}

}  // namespace

bool CToneMapEngine::RunPseudoEyeCatching(int type)
{
    const std::array<float, 6> s = ClampedRows(METHOD_EYE_CATCHING);
    const float brightness = (s[0] - 6.0f) / 24.0f;
    const float saturation = s[1] / 2.0f + 0.5f;
    return RenderPseudo(*this, type, [&](std::uint8_t* out, const CPseudoSourceRows& source, bool finalLook) {
        const float gamma = finalLook ? float(m_nGammaPos / 100.0) : 1.0f;
        MapPseudoEyeCatchingRows(out, source, brightness, saturation, s[4], s[2], s[3], s[5], gamma,
                                 finalLook ? DialogFinishingArgs() : FinishingArgs());
    });
}

bool CToneMapEngine::RunPseudoUltraContrast(int type)
{
    const std::array<float, 6> s = ClampedRows(METHOD_ULTRA_CONTRAST);
    return RenderPseudo(*this, type, [&](std::uint8_t* out, const CPseudoSourceRows& source, bool finalLook) {
        const float gamma = finalLook ? float(m_nGammaPos / 100.0) : 1.0f;
        MapPseudoUltraContrastRows(out, source, gamma, s[4], s[1], s[2], s[3], s[5],
                                   finalLook ? DialogFinishingArgs() : FinishingArgs());
    });
}
