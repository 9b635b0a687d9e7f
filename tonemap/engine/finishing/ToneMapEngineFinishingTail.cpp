// CToneMapEngine's finishing tail: the whole-picture steps after an operator's output loop
// (colour match, noise reduction, clarity, de-haze, Orton glow, the radial and sketch filters)
// on the 8-bit result and the 16-bit one.

#include <algorithm>

#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/finishing/FinishingSteps.h"
#include "tonemap/engine/finishing/WaveletDenoise.h"

int CToneMapEngine::ApplyColorMatch(std::uint8_t* rgb, int width, int height, float amount)
{
    const int filter = NormalizedFilter(m_nFilter);
    const GreyFilterWeights weights{m_fBwWeightR, m_fBwWeightG, m_fBwWeightB};
    return m_colorMatch.Apply(rgb, width, height, amount, m_bColorMatch ? filter : 0, weights);
}

void CToneMapEngine::ApplyFinishingTail(std::uint8_t* rgb, int width, int height, const FinishingArgs& args)
{
    const int filter = NormalizedFilter(args.filter);
    std::uint16_t* result16 = m_bWant16Bit ? m_pResult16.get() : nullptr;
    // Colour matching works on the 8-bit picture only; the 16-bit one is then rebuilt from
    // it once every other step has run, so no step reaches it twice or not at all.
    const bool rebuild16 = args.colorMatch && result16;
    std::uint16_t* steps16 = rebuild16 ? nullptr : result16;
    // The match strength comes from its slider; the operators' argument is not used.
    if (args.colorMatch)
        ApplyColorMatch(rgb, width, height, MatchStrength());
    if (m_bNoiseReduction)
        WaveletDenoise(rgb, width, height, m_dNoiseAmount);
    if (m_bClarity)
        ApplyClarity8(rgb, width, height);
    if (m_bDehaze)
        ApplyDehaze8(rgb, width, height);
    ApplyOrton(rgb, width, height, filter);
    if (steps16)
        ApplyFinishing16(steps16, width, height, filter);
    ApplyRadialFilter(rgb, width, height, filter, steps16);
    if (rebuild16)
        WidenTo16(rgb, result16, std::size_t(width) * std::size_t(height) * 3);
    // The sketch filters rebuild the 16-bit picture from their 8-bit result themselves.
    ApplySketchFilter(rgb, width, height, filter, result16);
}

void CToneMapEngine::ApplyFinishing16(std::uint16_t* rgb, int width, int height, int filter)
{
    if (!rgb || width <= 0 || height <= 0)
        return;
    if (m_bNoiseReduction)
        WaveletDenoise16(rgb, width, height, m_dNoiseAmount);
    if (m_bClarity)
        ApplyClarity16(rgb, width, height);
    if (m_bDehaze)
        ApplyDehaze16(rgb, width, height);
    if (HasOrtonGlow(NormalizedFilter(filter)))
        ApplyOrtonGlow16(rgb, width, height, m_fOrtonSize * float(std::max(width, height)));
}

void CToneMapEngine::WaveletDenoise(std::uint8_t* rgb, int width, int height, double amount)
{
    ::WaveletDenoise(rgb, width, height, amount);
}

void CToneMapEngine::ApplyClarity8(std::uint8_t* rgb, int width, int height)
{
    ::ApplyClarity8(rgb, width, height);
}

void CToneMapEngine::ApplyDehaze8(std::uint8_t* rgb, int width, int height)
{
    ::ApplyDehaze8(rgb, width, height);
}

void CToneMapEngine::ApplyOrton(std::uint8_t* rgb, int width, int height, int filter)
{
    if (!rgb || width <= 0 || height <= 0 || !HasOrtonGlow(filter))
        return;
    ApplyOrtonGlow8(rgb, width, height, m_fOrtonSize * float(std::max(width, height)));
}
