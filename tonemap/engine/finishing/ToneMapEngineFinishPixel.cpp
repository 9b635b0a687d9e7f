// CToneMapEngine's per-pixel finishing after an operator: vivid colours, gamma, x 255, then
// the colour operations and the 16-bit and 8-bit stores, a row at a time.

#include <cmath>

#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishingMath.h"

void CToneMapEngine::ApplyVividColors(float amount, float* r, float* g, float* b)
{
    float c[3] = {*r * 255.0f, *g * 255.0f, *b * 255.0f};
    // Amount 0 gives h = 1 and leaves the colour as it is; amount 1 gives h = 5.
    const float h = 4.0f * amount + 1.0f;
    // The largest channel stays; ties go to the earlier channel.
    int top = 2;
    if (c[0] >= c[1] && c[0] >= c[2])
        top = 0;
    else if (c[1] >= c[0] && c[1] >= c[2])
        top = 1;
    const float m = c[top];
    // Also keeps VividChannel from dividing by zero.
    if (m == 0.0f)
        return;  // black stays black
    for (int i = 0; i < 3; ++i)
        if (i != top)
            c[i] = VividChannel(m, c[i], h);
    *r = c[0] / 255.0f;
    *g = c[1] / 255.0f;
    *b = c[2] / 255.0f;
}

std::uint16_t* CToneMapEngine::BeginFinishing(const FinishingArgs& args, int width, int height)
{
    PrepareResult16(width, height);
    PrepareColorOperations(args);
    // The 16-bit result is prepared in either case; it is handed out only when 16-bit output is
    // wanted.
    return m_bWant16Bit ? m_pResult16.get() : nullptr;
}

void CToneMapEngine::ShapeFinishedColour(float* c, float vivid, bool hyperbolic, float gamma)
{
    if (vivid > 0.0f) {
        if (hyperbolic)
            ApplyVividColors(vivid, &c[0], &c[1], &c[2]);
        else
            ApplyLinearVivid(vivid, &c[0], &c[1], &c[2]);
    }
    const float exponent = 1.0f / gamma;
    for (int i = 0; i < 3; ++i) {
        // Gamma 1 skips the power; gamma 2.2 turns 0.5 into 0.730, which is 186.1 after the
        // scaling to 0..255.
        if (gamma != 1.0f)
            c[i] = std::pow(c[i], exponent);
        c[i] *= 255.0f;
    }
}

void CToneMapEngine::ShapeFinishedRow(float* rgb, int width, float vivid, float gamma) const
{
    const bool hyperbolic = m_bHyperVivid == 1;
    for (int x = 0; x < width; ++x)
        ShapeFinishedColour(rgb + 3 * x, vivid, hyperbolic, gamma);
}

void CToneMapEngine::StoreFinishedRow(const float* rgb, const FinishingArgs& args, int row, int width, int height,
                                      std::uint8_t* out8, std::uint16_t* out16)
{
    // Tested once per row; when no operation is set, the values go straight to the stores.
    const bool colourOperations = HasColorOperations(args);
    for (int x = 0; x < width; ++x) {
        float r = rgb[3 * x], g = rgb[3 * x + 1], b = rgb[3 * x + 2];
        if (colourOperations)
            ApplyColorOperations(&r, &g, &b, args.curves, args.equalizer, args.hueShift, args.filter, args.kelvinIndex,
                                 x, row, width, height);
        // Both stores take the same value: 128.6 is stored as 128 and as 33050 (128.6 x 257,
        // truncated).
        if (out16) {
            std::uint16_t* word = out16 + 3 * x;
            word[0] = StoreWord(r);
            word[1] = StoreWord(g);
            word[2] = StoreWord(b);
        }
        std::uint8_t* byte = out8 + 3 * x;
        byte[0] = StoreByte(r);
        byte[1] = StoreByte(g);
        byte[2] = StoreByte(b);
    }
}
