/*
 * Builds the engine's state and runs renders. RunToneMapping checks the method against the mode,
 * turns unknown render types into Quick, and turns a memory failure anywhere below into freed
 * results and a message. RunRenderType picks the picture to map by type: the full source for Full
 * and Final, the double-size copy for 2x Fine, or the reduced copy for Quick. It sizes m_result to
 * that picture and calls RunOperator, which clamps the six slider rows and hands them to the
 * chosen method's operator. Quick and Fine render nothing unless PrepareWorkingCopies has filled
 * their copies first. Slider rows move between the members and m_blocks per method, and the 16-bit
 * result is allocated only on request.
 */
#include "tonemap/engine/RenderSizes.h"
#include "tonemap/engine/ToneMapEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/Tiff16Writer.h"
#include "platform/base/HugePages.h"

namespace {

constexpr std::uint8_t kEmptyResultByte = 0x20;  // dark grey until the operator writes
constexpr int kProgressHidden = 0;                     // the preview strip's value that hides it

// Row values that come from settings files and memory slots are kept to the slider's range.
float ClampToRow(double value, const RowRange& range)
{
    // A row without a range passes unchanged. For a range of 0..100, 150 gives 100 and -5 gives 0.
    // NaN also gives 0, because every comparison with NaN is false.
    if (!range.used)
        return float(value);
    if (!(value >= range.minimum))  // NaN too
        return float(range.minimum);
    return float(value > range.maximum ? range.maximum : value);
}

bool HasPixels(const CHdrImage* image)
{
    return image && image->HasData() && image->GetWidth() > 0 && image->GetHeight() > 0;
}

}  // namespace

CToneMapEngine::CToneMapEngine()
{
    m_fLightMaskX.fill(-1.0f);
    m_fLightMaskY.fill(-1.0f);
    m_curveEqualizer.ResetPoints(true);
    m_curveHueShift.ResetPoints(true);
    // Runs last, after the curves are reset, so the rows take the stored values of the initial
    // method.
    LoadSliderValues();
}

CToneMapEngine::~CToneMapEngine() = default;

void CToneMapEngine::SetHost(IToneMapHost* host)
{
    // Host() dereferences m_pHost without a check, so null is replaced by the member null host
    // instead of being stored.
    m_pHost = host ? host : &m_nullHost;
}

void CToneMapEngine::StoreSliderValues()
{
    const double rows[6] = {m_dRow1, m_dRow2, m_dRow3, m_dRow4, m_dRow5, m_dRow6};
    // The rows and gamma are filed under whatever m_nMethod holds at the time of the call.
    m_blocks.StoreRows(m_nMethod, rows, m_dGamma);
}

void CToneMapEngine::LoadSliderValues()
{
    double rows[6] = {m_dRow1, m_dRow2, m_dRow3, m_dRow4, m_dRow5, m_dRow6};
    // The current rows go in as starting values; whatever LoadRows leaves in the array for
    // m_nMethod becomes the rows.
    m_blocks.LoadRows(m_nMethod, rows);
    m_dRow1 = rows[0];
    m_dRow2 = rows[1];
    m_dRow3 = rows[2];
    m_dRow4 = rows[3];
    m_dRow5 = rows[4];
    m_dRow6 = rows[5];
}

float CToneMapEngine::RadiusScale(int width) const
{
    if (m_nPlaceholderWidth <= 0)
        return 1.0f;
    // With a placeholder 543 wide, width 1086 gives 2.0, while width 300 gives 0.55, which is
    // raised to 1.
    const float k = float(width) / float(m_nPlaceholderWidth);
    return k < 1.0f ? 1.0f : k;
}

void CToneMapEngine::PrepareWorkingCopies(int type)
{
    if (m_bPseudoHdr || !HasPixels(m_pSourceHdr))
        return;
    const RenderSizes sizes = ComputeRenderSizes(m_pSourceHdr->GetWidth(), m_pSourceHdr->GetHeight(),
                                                 m_nPlaceholderWidth, m_nPlaceholderHeight);
    // The placeholder must be at least 5 x 21 pixels, or no copy is built.
    if (m_nPlaceholderWidth - 4 < 1 || m_nPlaceholderHeight - 20 < 1)
        return;
    // Reducing a big source takes a while: its bands pulse, so the windows repaint meanwhile.
    const CProgressPulseScope pulse(Host());
    // Each copy is built only while it is empty, so later renders reuse it; the Fine copy is built
    // only for a Fine render.
    if (!m_hdrPreview.HasData()) {
        CWaitCursorScope wait(Host());
        m_hdrPreview.ResampleFrom(*m_pSourceHdr, sizes.fit.width, sizes.fit.height);
    }
    if (type == RENDER_FINE && !m_hdrFine.HasData()) {
        CWaitCursorScope wait(Host());
        m_hdrFine.ResampleFrom(*m_pSourceHdr, sizes.fine.width, sizes.fine.height);
    }
}

float CToneMapEngine::MatchStrength() const
{
    // Position 255 gives 1.0, and 128 gives about 0.502.
    return float(m_nMatchStrengthPos / 255.0);
}

FinishingArgs CToneMapEngine::DialogFinishingArgs() const
{
    FinishingArgs args;
    args.curves = m_bCurves != 0;
    args.equalizer = m_bEqualizer != 0;
    args.hueShift = m_bHueShift != 0;
    args.filter = m_nFilter;
    args.colorMatch = m_bColorMatch != 0;
    args.matchStrength = MatchStrength();
    args.kelvinIndex = m_nKelvinIndex;
    return args;
}

bool CToneMapEngine::CreateResult(int width, int height)
{
    // A failed Create throws, so RunToneMapping's handler frees both results. The return value is
    // always true.
    if (m_result.Create(width, height, 24) != 0)
        throw std::bad_alloc();
    AdviseHugePages(m_result.GetPixels(), std::size_t(width) * std::size_t(height) * 3);
    // The grey has three equal bytes: a byte fill, in bands, as a big picture's first touch is slow.
    const std::size_t rowBytes = std::size_t(m_result.GetRowBytes());
    // Only width x 3 bytes of each row are filled; any padding up to GetRowBytes is left as Create
    // made it.
    ForEachPulseBand(0, height, std::size_t(width), [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memset(m_result.GetPixels() + std::size_t(y) * rowBytes, kEmptyResultByte, std::size_t(width) * 3);
    });
    return true;
}

std::array<float, 6> CToneMapEngine::ClampedRows(int method) const
{
    const std::array<RowRange, 6> ranges = MethodRowRanges(method);
    const double rows[6] = {m_dRow1, m_dRow2, m_dRow3, m_dRow4, m_dRow5, m_dRow6};
    std::array<float, 6> clamped{};
    for (std::size_t i = 0; i < 6; ++i)
        clamped[i] = ClampToRow(rows[i], ranges[i]);
    return clamped;
}

bool CToneMapEngine::HasOperator(int method) const
{
    return method >= METHOD_GRADIENT_DOMAIN && method <= METHOD_HUMAN_EYE;
}

bool CToneMapEngine::RunOperator(CHdrImage& source, float gamma, const FinishingArgs& args)
{
    // Rows with a range are held to the method's slider ranges before any operator sees them.
    const auto [s1, s2, s3, s4, s5, s6] = ClampedRows(m_nMethod);
    std::uint8_t* pixels = m_result.GetPixels();
    switch (m_nMethod) {
    case METHOD_GRADIENT_DOMAIN:
        // Row 1 is floored at 0.001 for the alpha factor, and beta is fixed at 0.8.
        MapGradientDomain(pixels, source, std::max(s1, 0.001f), 0.8f, s2, gamma, args);
        return true;
    case METHOD_PHOTOGRAPHIC:
        // The scale settings are fixed: 8 scales from 1 to 43, with local scales on.
        MapPhotographic(pixels, source, s1, s3, 8, 1, 43, true, gamma, s2, s5, args);
        return true;
    case METHOD_EYE_CATCHING: {
        const float radius = m_bNoiseSimulation ? 1.0f : s3;
        // The brightness row is shifted by 20, so a row value of 25 gives 5. With noise simulation
        // the radius is 1, whatever row 3 holds.
        MapEyeCatching(pixels, &source, s1 - 20.0f, s2, s5, radius, s4, s6, gamma, args);
        return true;
    }
    case METHOD_ULTRA_CONTRAST:
        MapUltraContrast(pixels, &source, gamma, s5, s2, s3, s4, s6, args);
        return true;
    case METHOD_SMOOTH_COMPRESSOR: {
        // Light comes from the Burn row (S5), dark from the Dodge row (S2).
        const float middle = s1;
        // With rows 1 = 10, 5 = 3 and 2 = 4, middle is 10, light is 7 and dark is 14.
        MapSmoothCompressor(pixels, &source, middle, middle - s5, middle + s2, s3, s4, gamma, args);
        return true;
    }
    case METHOD_AUTO_ADAPTIVE:
        MapAutoAdaptive(pixels, &source, s5, s3, s4, gamma, args);
        return true;
    case METHOD_HUMAN_EYE:
        MapHumanEye(pixels, &source, s1 - 20.0f, s2, s5, s3, s4, gamma, args);
        return true;
    default:
        // Nothing is written here, so the result keeps its grey fill.
        return false;
    }
}

bool CToneMapEngine::RunToneMapping(int type)
{
    if (m_nMethod < METHOD_GRADIENT_DOMAIN || m_nMethod > METHOD_HUMAN_EYE)
        return false;
    // Pseudo-HDR mode has Eye Catching and Ultra-Contrast only; the other methods render nothing.
    const bool pseudo = m_bPseudoHdr != 0;
    // In pseudo-HDR mode only these two methods pass; otherwise HasOperator decides.
    if (pseudo ? m_nMethod != METHOD_EYE_CATCHING && m_nMethod != METHOD_ULTRA_CONTRAST : !HasOperator(m_nMethod))
        return false;
    // Any other value, such as 7 or -1, renders as Quick.
    if (type != RENDER_FULL && type != RENDER_FINE && type != RENDER_FINAL)
        type = RENDER_QUICK;
    const CProgressPulseScope pulse(Host());
    try {
        if (pseudo)
            return m_nMethod == METHOD_EYE_CATCHING ? RunPseudoEyeCatching(type) : RunPseudoUltraContrast(type);
        return RunRenderType(type);
    } catch (const std::bad_alloc&) {
        // No half result: the render is dropped and the user told.
        m_result.Free();
        m_pResult16.reset();
        Host().SetPreviewProgress(kProgressHidden);
        Host().MessageBox("Not enough memory", MB_OK | MB_ICONERROR);
        return false;
    }
}

bool CToneMapEngine::RunRenderType(int type)
{
    switch (type) {
    case RENDER_FINAL:
    case RENDER_FULL: {
        // Full also needs the preview copy, because its result is shrunk to that copy's size.
        if (!HasPixels(m_pSourceHdr) || (type == RENDER_FULL && !HasPixels(&m_hdrPreview)))
            return false;
        CWaitCursorScope wait(Host());
        // Position 100 gives gamma 1.0 and 220 gives 2.2. Only Full and Final apply gamma and the
        // dialog's finishing arguments inside the operator; Quick and Fine map with gamma 1 and
        // all finishing off, then call RefreshPostProcessing.
        const float gamma = float(m_nGammaPos / 100.0);
        CreateResult(m_pSourceHdr->GetWidth(), m_pSourceHdr->GetHeight());
        RunOperator(*m_pSourceHdr, gamma, DialogFinishingArgs());
        if (type == RENDER_FULL) {
            Host().OpenFullPreview();
            // After this, m_result has the preview copy's size, so a Full render keeps no
            // full-size 8-bit result; a Final render does.
            ShrinkResultToPreview();
            if (m_previewImage.CopyFrom(m_result) != 0)
                throw std::bad_alloc();
            Host().RepaintPreview(true);
        }
        // Only Full and Final renders set this.
        m_bResultStale = 1;
        return true;
    }
    case RENDER_FINE:
        if (!HasPixels(&m_hdrFine) || !HasPixels(&m_hdrPreview))
            return false;
        CreateResult(m_hdrFine.GetWidth(), m_hdrFine.GetHeight());
        RunOperator(m_hdrFine, 1.0f, FinishingArgs());
        Host().ShowFinePreview();
        ShrinkResultToPreview();
        RefreshPostProcessing();
        return true;
    default:
        if (!HasPixels(&m_hdrPreview))
            return false;
        CreateResult(m_hdrPreview.GetWidth(), m_hdrPreview.GetHeight());
        RunOperator(m_hdrPreview, 1.0f, FinishingArgs());
        RefreshPostProcessing();
        return true;
    }
}

void CToneMapEngine::ShrinkResultToPreview()
{
    if (m_result.Resize(m_hdrPreview.GetWidth(), m_hdrPreview.GetHeight(), 2) != 0)
        throw std::bad_alloc();
}

void CToneMapEngine::PrepareResult16(int width, int height)
{
    // Nothing is allocated unless a 16-bit result was requested; a new allocation replaces any
    // previous buffer.
    if (!m_bWant16Bit)
        return;
    // A 4000 x 3000 render needs 36,000,000 values, which is 72,000,000 bytes; new throws
    // std::bad_alloc when memory runs out.
    const std::size_t values = std::size_t(width) * std::size_t(height) * 3;
    m_pResult16.reset(new std::uint16_t[values]);
    AdviseHugePages(m_pResult16.get(), values * sizeof(std::uint16_t));
}

bool CToneMapEngine::WriteTiff16(const std::string& path, const std::uint16_t* pixels, int width, int height,
                                 LinkRule links)
{
    // Without a picture the 16-bit request stays for the next render.
    if (!pixels)
        return false;
    CWaitCursorScope wait(Host());
    // The request is cleared before the write, so it is used up even when the write fails.
    m_bWant16Bit = 0;
    return ::WriteTiff16(path, pixels, width, height, links);
}
