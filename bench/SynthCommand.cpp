// synth OUT W H: writes a synthetic scene with a real dynamic range (deep shade to a bright
// sun, about 20 stops) as an HDR image, for benchmarks and as a sample picture.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/BenchCommand.h"
#include "image/HdrImage.h"
#include "image/Rgbe.h"
#include "platform/base/SizeLimits.h"

namespace {

// Cheap deterministic texture noise in [0, 1).
float Hash(int x, int y)
{
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

void ScenePixel(int x, int y, int width, int height, float rgb[3])
{
    const float u = float(x) / float(width), v = float(y) / float(height);
    const float horizon = 0.55f + 0.05f * std::sin(u * 9.0f);
    if (v < horizon) {
        // Sky: brighter towards the horizon, with a sun.
        const float sky = 2.0f + 6.0f * v / horizon;
        const float du = (u - 0.7f) * float(width), dv = (v - 0.2f) * float(height);
        const float sun = 20000.0f * std::exp(-(du * du + dv * dv) / (2.0f * 0.0004f * float(width) * float(width)));
        rgb[0] = 0.55f * sky + sun;
        rgb[1] = 0.70f * sky + sun;
        rgb[2] = 1.00f * sky + 0.9f * sun;
        return;
    }
    // Ground: textured, darkening into deep shade at the bottom left.
    const float shade = std::exp(-6.0f * (v - horizon) / (1.0f - horizon) * (1.2f - u));
    const float texture = 0.6f + 0.3f * std::sin(float(x) * 0.11f) * std::cos(float(y) * 0.07f) + 0.1f * Hash(x, y);
    const float level = 0.002f + 0.8f * shade * texture;
    rgb[0] = 0.9f * level;
    rgb[1] = 0.8f * level;
    rgb[2] = 0.5f * level;
}

int RunSynth(const BenchArgs& args)
{
    if (args.size() != 3)
        return BenchFail("synth", "expected OUT W H");
    const int width = std::atoi(args[1].c_str()), height = std::atoi(args[2].c_str());
    if (!CheckedPixelCount(width, height))
        return BenchFail("synth", "size out of range");
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float rgb[3];
            ScenePixel(x, y, width, height, rgb);
            RgbeEncode(rgb[0], rgb[1], rgb[2], pixels.get() + (std::size_t(y) * width + x) * 4);
        }
    CHdrImage image;
    image.AdoptPixels(std::move(pixels), width, height);
    const std::string ext = BenchExtension(args[0]);
    const bool ok = ext == "krv" ? image.WriteKrv(args[0]) : image.WriteRadiance(args[0]) == 0;
    return ok ? 0 : BenchFail(args[0], BenchWriteReason());
}

}  // namespace

HALVORA_BENCH_COMMAND(synth, "OUT W H", "write a synthetic high-dynamic-range scene (.hdr or .krv)", RunSynth);
