/*
 * Blurs a plane's lightness at two scales: a small blur for each pixel and a wide one for its
 * surroundings. It then takes percentiles of the own-to-surroundings ratios to get a dark span q1
 * and a bright span q2 around the split ratio d. Each pixel's lightness is rewritten through
 * NormalizedLightness. Both percentiles read the whole blurred planes, so they must be computed
 * before the per-pixel pass starts.
 */
#include "tonemap/engine/filters/NormalizeLocalLightness.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "tonemap/engine/filters/SketchMath.h"
#include "tonemap/engine/kernels/DericheGaussian.h"
#include "tonemap/engine/kernels/TwoScaleBlur.h"

namespace {

// The normalised lightness of one pixel from its own (p1) and its surroundings' (p2) blur.
int NormalizedLightness(int p1, int p2, double q1, double q2, double d)
{
    // Near-black surroundings give black, which also keeps the ratio below from dividing by zero.
    if (p2 <= 2)
        return 0;
    const double r = double(p1) / double(p2);
    double v;
    if (r < d) {
        // Below d, t falls from 1 at r = d to 0 once d - r reaches q1. For example, with q1 = 0.1
        // and r = d - 0.05, t = 0.5 and p1 = 100 becomes 50.
        const double t = q1 == 0.0 ? 0.0 : (q1 - std::min(q1, d - r)) / q1;
        v = p1 * t;
    } else {
        // At d and above, t rises from 0 to 1 as r - d reaches q2, pulling the pixel towards 255.
        // For example, with q2 = 0.2 and r - d = 0.1, t = 0.5 and p1 = 200 becomes 227.
        const double t = q2 == 0.0 ? 1.0 : std::min(q2, r - d) / q2;
        v = 255.0 - (1.0 - t) * (255.0 - p1);
    }
    return TruncToByte(v);
}

}  // namespace

bool NormalizeLocalLightnessPlane(std::uint8_t* plane, int width, int height, int channels, double radius, double a,
                                  double b, double c, double d)
{
    // Nothing to process counts as success.
    if (!plane || width < 1 || height < 1 || channels < 1)
        return true;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    std::unique_ptr<std::uint8_t[]> own(new (std::nothrow) std::uint8_t[pixels]);
    std::unique_ptr<std::uint8_t[]> surroundings(new (std::nothrow) std::uint8_t[pixels]);
    if (!own || !surroundings)
        return false;
    // For example, a = 0 gives a blur radius of 10, and any a of 0.9 or more gives 1.
    const double sigma1 = GaussianSigmaForRadius(std::max(1.0, 10.0 * (1.0 - a)));
    const double sigma2 = GaussianSigmaForRadius(radius);
    if (!BlurLightnessTwoScales(plane, width, height, channels, BlurSource::Lightness, sigma1, sigma2, own.get(),
                                surroundings.get()))
        return false;

    // q1 comes from the share b of the ratios below d, and q2 from the share 1 - c of those at or
    // above d.
    const double q1 = RatioPercentile1000(own.get(), surroundings.get(), pixels, b, true, d);
    const double q2 = RatioPercentile1000(own.get(), surroundings.get(), pixels, 1.0 - c, false, d);
    // Bytes beyond the third of each pixel are left untouched.
    const int written = channels >= 3 ? 3 : 1;
#pragma omp parallel for schedule(static) if (pixels >= (1u << 16))
    for (int y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(y) * width;
        std::uint8_t* out = plane + row * channels;
        for (int x = 0; x < width; ++x, out += channels) {
            const std::uint8_t v = std::uint8_t(NormalizedLightness(own[row + x], surroundings[row + x], q1, q2, d));
            for (int i = 0; i < written; ++i)
                out[i] = v;
        }
    }
    return true;
}
