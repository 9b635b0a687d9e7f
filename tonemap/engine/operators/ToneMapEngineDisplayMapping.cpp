// A quick displayable rendering of an HDR image for dialogs that only need to show one:
// the histogram library's result with a little vivid colour and a gamma.

#include <cmath>

#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/FinishingMath.h"
#include "tonemap/engine/operators/OperatorSteps.h"

void CToneMapEngine::MapForDisplay(std::uint8_t* out, CHdrImage* source, float gamma)
{
    // Without an output, a source or source data, nothing is written.
    if (!out || !source || !source->HasData())
        return;
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    CWaitCursorScope wait(Host());
    // Rendered at factor 179 with no observer, so no progress steps are shown.
    const std::unique_ptr<std::uint8_t[]> mapped = LibraryRendering(*source, 179.0f);

    constexpr float kVivid = 0.2f;
    // m_bHyperVivid equal to 1 selects ApplyVividColors; any other value uses the linear vivid.
    const bool hyperbolic = m_bHyperVivid == 1;
    // With gamma 2.2, a channel of 0.5 becomes 0.5^(1/2.2), about 0.73, before scaling by 255; a
    // gamma of exactly 1 skips pow.
    const float exponent = 1.0f / gamma;
    ParallelForWithPulse(0, height, std::size_t(width), [&](int row) {
        // Input and output both hold 3 bytes a pixel, so one offset serves both.
        const std::size_t start = std::size_t(row) * std::size_t(width) * 3;
        const std::uint8_t* in = mapped.get() + start;
        std::uint8_t* dst = out + start;
        for (int x = 0; x < width; ++x, in += 3, dst += 3) {
            float r = in[0] / 255.0f, g = in[1] / 255.0f, b = in[2] / 255.0f;
            if (hyperbolic)
                ApplyVividColors(kVivid, &r, &g, &b);
            else
                ApplyLinearVivid(kVivid, &r, &g, &b);
            if (gamma != 1.0f) {
                r = std::pow(r, exponent);
                g = std::pow(g, exponent);
                b = std::pow(b, exponent);
            }
            dst[0] = StoreByte(r * 255.0f);
            dst[1] = StoreByte(g * 255.0f);
            dst[2] = StoreByte(b * 255.0f);
        }
    });
}
