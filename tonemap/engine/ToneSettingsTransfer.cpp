/*
 * Copies tone settings between CToneMapEngine fields and a ToneSettings record in both directions.
 * CaptureToneSettings reads the current method's parameter block, the light mask, gamma, the three
 * curves, the switches and the colour and black-and-white groups, and marks all three optional
 * groups present. ApplyToneSettings writes a record back: block rows are clamped to the method's
 * ranges, gamma to kMinGamma..kMaxGamma, each curve's lookup is rebuilt, and the engine loads the
 * match profile itself. The helpers convert curves and the light mask, and MatchStrengthPosition
 * turns a stored 0..1 strength into a slider position.
 */
#include "tonemap/engine/ToneSettingsTransfer.h"

#include <algorithm>
#include <cmath>

namespace {
ToneCurve CaptureCurve(int enabled, const CCurveTable& table)
{
    return ToneCurve{enabled, table.GetPoints()};
}

ToneLightMask CaptureLightMask(const CToneMapEngine& engine)
{
    ToneLightMask mask;
    // Without a table there is no mask to switch on.
    mask.enabled = engine.m_pLightMaskLut ? engine.m_bLightMask : 0;
    if (!mask.enabled)
        return mask;
    mask.channel = engine.m_nLightMaskChannel;
    mask.blur = engine.m_fLightMaskBlur;
    // Copies as many floats as the record's table holds from the engine's table.
    std::copy_n(engine.m_pLightMaskLut.get(), mask.table.size(), mask.table.begin());
    mask.x = engine.m_fLightMaskX;
    mask.y = engine.m_fLightMaskY;
    return mask;
}

// Replaces the table's points with the stored ones in order rather than merging them, then
// rebuilds the lookup from the new points.
void ApplyCurve(CCurveTable& table, const ToneCurve& curve)
{
    table.ClearPoints();
    for (const CurvePoint& point : curve.points)
        table.AddPoint(point.x, point.y);
    table.BuildLut();
}

// A range not in use passes the value through; a used range of 0..100 turns 130 into 100.
double ClampToRange(double value, const RowRange& range)
{
    if (!range.used)
        return value;
    return std::clamp(value, range.minimum, range.maximum);
}
}  // namespace

ToneSettings CaptureToneSettings(const CToneMapEngine& engine)
{
    ToneSettings s;
    s.method = engine.m_nMethod;
    // When the engine has no block for its method, s.block stays empty; otherwise only the first
    // ToneSettingsBlockSize values are kept.
    if (const ParameterBlock* block = engine.m_blocks.Find(engine.m_nMethod))
        s.block.assign(block->values.begin(), block->values.begin() + ToneSettingsBlockSize(engine.m_nMethod));
    // The mask itself is captured for every method, but the record marks it present only for
    // eye-catching.
    s.hasLightMask = s.method == METHOD_EYE_CATCHING;
    s.lightMask = CaptureLightMask(engine);
    s.gamma = engine.m_dGamma;
    s.curves = CaptureCurve(engine.m_bCurves, engine.m_curveCurves);
    s.equalizer = CaptureCurve(engine.m_bEqualizer, engine.m_curveEqualizer);
    s.hueShift = CaptureCurve(engine.m_bHueShift, engine.m_curveHueShift);
    s.clarity = engine.m_bClarity;
    s.dehaze = engine.m_bDehaze;
    s.filter = engine.m_nFilter;
    s.hasEqualizerRange = s.hasColorGroup = s.hasBwGroup = true;
    s.equalizerRange = engine.m_nEqualizerRange;
    s.hyperVivid = engine.m_bHyperVivid;
    s.matchProfile = engine.m_matchProfile;
    s.colorMatch = engine.m_bColorMatch;
    // Converts the 0..255 slider position to a 0..1 strength, so 128 becomes about 0.502; with
    // matching off the stored strength is 0.
    s.matchStrength = engine.m_bColorMatch ? float(engine.m_nMatchStrengthPos / 255.0) : 0.0f;
    s.bwWeightR = engine.m_fBwWeightR;
    s.bwWeightG = engine.m_fBwWeightG;
    s.bwWeightB = engine.m_fBwWeightB;
    s.ortonSize = engine.m_fOrtonSize;
    return s;
}

// Copies no more values than both the record and the layout hold. The gamma field is copied as is;
// any other field is clamped by its 1-based row, which indexes the six ranges as row - 1. An
// unknown method or a missing block leaves the engine unchanged.
void ApplyMethodBlock(CToneMapEngine& engine, int method, std::span<const double> values)
{
    const ParameterBlockLayout* layout = FindParameterBlockLayout(method);
    ParameterBlock* block = engine.m_blocks.Find(method);
    if (!layout || !block)
        return;
    const std::array<RowRange, 6> ranges = MethodRowRanges(method);
    const std::size_t count = std::min(values.size(), layout->fields.size());
    for (std::size_t f = 0; f < count; ++f) {
        const int row = layout->fields[f].row;
        block->values[f] = row == kGammaField ? values[f] : ClampToRange(values[f], ranges[std::size_t(row - 1)]);
    }
}

void ApplyLightMask(CToneMapEngine& engine, const ToneLightMask& mask)
{
    engine.m_bLightMask = mask.enabled;
    if (!mask.enabled)
        return;
    engine.m_nLightMaskChannel = mask.channel;
    engine.m_fLightMaskBlur = mask.blur;
    if (!engine.m_pLightMaskLut)
        engine.m_pLightMaskLut = std::make_unique<float[]>(257);
    std::copy(mask.table.begin(), mask.table.end(), engine.m_pLightMaskLut.get());
    engine.m_fLightMaskX = mask.x;
    engine.m_fLightMaskY = mask.y;
}

void ApplyToneSettings(CToneMapEngine& engine, const ToneSettings& s)
{
    // The block is written under the record's method before m_nMethod changes, so in pseudo-HDR
    // mode it still lands in that method's block.
    ApplyMethodBlock(engine, s.method, s.block);
    const bool pseudoMethod = s.method == METHOD_EYE_CATCHING || s.method == METHOD_ULTRA_CONTRAST;
    // In pseudo-HDR mode a record for any method other than eye-catching or ultra-contrast
    // switches the engine to eye-catching.
    engine.m_nMethod = engine.m_bPseudoHdr && !pseudoMethod ? METHOD_EYE_CATCHING : s.method;
    if (s.hasLightMask)
        ApplyLightMask(engine, s.lightMask);
    engine.m_dGamma = std::clamp(s.gamma, kMinGamma, kMaxGamma);
    // Stored as position / 100: 1.15 x 100 is 114.999..., which must come back as 115.
    engine.m_nGammaPos = int(std::trunc(engine.m_dGamma * 100.0 + 1e-9));
    engine.m_bCurves = s.curves.enabled;
    ApplyCurve(engine.m_curveCurves, s.curves);
    engine.m_bEqualizer = s.equalizer.enabled;
    ApplyCurve(engine.m_curveEqualizer, s.equalizer);
    engine.m_bHueShift = s.hueShift.enabled;
    ApplyCurve(engine.m_curveHueShift, s.hueShift);
    engine.m_bClarity = s.clarity;
    engine.m_bDehaze = s.dehaze;
    engine.m_nFilter = s.filter;
    if (s.hasEqualizerRange)
        engine.m_nEqualizerRange = s.equalizerRange;
    if (s.hasColorGroup) {
        engine.m_bHyperVivid = s.hyperVivid;
        // ApplyStreamMatch decides whether matching ends up on, so the strength is restored only
        // when m_bColorMatch is set afterwards.
        engine.ApplyStreamMatch(s.colorMatch != 0, s.matchProfile);
        if (engine.m_bColorMatch)
            engine.m_nMatchStrengthPos = MatchStrengthPosition(s.matchStrength);
    }
    if (s.hasBwGroup) {
        engine.m_fBwWeightR = s.bwWeightR;
        engine.m_fBwWeightG = s.bwWeightG;
        engine.m_fBwWeightB = s.bwWeightB;
        engine.m_fOrtonSize = s.ortonSize;
    }
}

// Zero, negative and NaN strengths give 0 and 1 or more gives 255; otherwise the product is
// truncated, so 0.5 gives 127.
int MatchStrengthPosition(float strength)
{
    if (!(strength > 0.0f))
        return 0;
    return strength >= 1.0f ? 255 : int(strength * 255.0f);
}
