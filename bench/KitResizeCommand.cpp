// kitresize SW SH DW DH [REPEAT]: times every resizer of the imaging kit on a synthetic
// 24-bit picture (and the 16-bit ones on a 48-bit picture) from SW x SH to DW x DH.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "platform/base/SizeLimits.h"
#include "platform/kit/resize/KitResize.h"

namespace {

// Smooth gradients with fine noise, so no resizer meets a trivial picture.
template <typename T>
std::vector<T> Synthetic(int width, int height, unsigned maximum)
{
    // Three values per pixel with no row padding, matching the strides used by the resizers.
    std::vector<T> pixels(std::size_t(width) * height * 3);
    // A fixed seed gives every run, and both depths, the same noise sequence.
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            T* p = &pixels[(std::size_t(y) * width + x) * 3];
            // A linear congruential step. The blue channel takes the state's bits from 16 up,
            // reduced to 0..maximum by the modulo.
            noise = noise * 1103515245u + 12345u;
            // Red ramps with x and green with y, from 0 to just under maximum. With width 4 and
            // maximum 255, x = 3 gives 3 * 255 / 4 = 191. The 64-bit product keeps 65535 * x from
            // overflowing.
            p[0] = T(std::uint64_t(x) * maximum / width);
            p[1] = T(std::uint64_t(y) * maximum / height);
            p[2] = T((noise >> 16) % (maximum + 1));
        }
    return pixels;
}

int RunKitResize(const BenchArgs& args)
{
    if (args.size() != 4 && args.size() != 5)
        return BenchFail("kitresize", "expected SW SH DW DH [REPEAT]");
    // atoi turns non-numeric text into 0; the size check below is the only validation of these
    // values.
    const int sw = std::atoi(args[0].c_str()), sh = std::atoi(args[1].c_str());
    const int dw = std::atoi(args[2].c_str()), dh = std::atoi(args[3].c_str());
    // REPEAT defaults to 3 and is raised to at least 1, so best always holds a measured time.
    const int repeat = args.size() == 5 ? std::max(1, std::atoi(args[4].c_str())) : 3;
    if (!CheckedPixelCount(sw, sh) || !CheckedPixelCount(dw, dh))
        return BenchFail("kitresize", "sizes outside the program's limits");

    // Both sources are built before any timing starts, so making them is never counted.
    const auto src8 = Synthetic<std::uint8_t>(sw, sh, 255);
    std::vector<std::uint8_t> dst8(std::size_t(dw) * dh * 3);
    // Tightly packed rows of width * 3 values, shared by the 8-bit and 16-bit runs.
    const std::size_t ss = std::size_t(sw) * 3, ds = std::size_t(dw) * 3;
    // Each lambda captures the buffers by reference and returns the resizer's int; nonzero counts
    // as success.
    const std::pair<const char*, std::function<int()>> runs8[] = {
        {"nearest", [&] { return KitResizeNearest(src8.data(), sw, sh, ss, dst8.data(), dw, dh, ds, 3); }},
        {"bilinear", [&] { return KitResizeBilinear(src8.data(), sw, sh, ss, dst8.data(), dw, dh, ds, 3); }},
        {"bicubic", [&] { return KitResizeBicubic(src8.data(), sw, sh, ss, dst8.data(), dw, dh, ds, 3); }},
        {"box", [&] { return KitResizeBoxAverage(src8.data(), sw, sh, ss, dst8.data(), dw, dh, ds, 3); }},
        {"area", [&] { return KitResizeAreaAverage(src8.data(), sw, sh, ss, dst8.data(), dw, dh, ds, 3); }},
        {"lanczos3", [&] { return KitResizeFiltered(src8.data(), sw, sh, ss, dst8.data(), dw, dh, ds, 3, KIT_FILTER_LANCZOS3); }},
        {"catmull-rom", [&] { return KitResizeFiltered(src8.data(), sw, sh, ss, dst8.data(), dw, dh, ds, 3, KIT_FILTER_CATMULL_ROM); }},
        {"mitchell", [&] { return KitResizeFiltered(src8.data(), sw, sh, ss, dst8.data(), dw, dh, ds, 3, KIT_FILTER_MITCHELL); }},
    };
    const auto src16 = Synthetic<std::uint16_t>(sw, sh, 65535);
    std::vector<std::uint16_t> dst16(std::size_t(dw) * dh * 3);
    const std::pair<const char*, std::function<int()>> runs16[] = {
        {"bilinear16", [&] { return KitResizeBilinear16(src16.data(), sw, sh, ss, dst16.data(), dw, dh, ds, 3); }},
        {"average16", [&] { return KitResizeAverage16(src16.data(), sw, sh, ss, dst16.data(), dw, dh, ds, 3); }},
    };
    // Keeps the fastest of repeat runs. The first failing run stops timing, and the command then
    // fails naming that resizer.
    auto time = [&](const char* name, const std::function<int()>& run) {
        double best = 1e300;
        for (int i = 0; i < repeat; ++i) {
            const BenchTimer timer;
            if (!run())
                return false;
            best = std::min(best, timer.Milliseconds());
        }
        std::printf("kitresize %-12s %dx%d -> %dx%d: %.2f ms (best of %d)\n", name, sw, sh, dw, dh, best, repeat);
        return true;
    };
    // All 8-bit resizers run before the 16-bit ones, and each overwrites the same destination
    // buffer.
    for (const auto& [name, run] : runs8)
        if (!time(name, run))
            return BenchFail(name, "the resizer failed");
    for (const auto& [name, run] : runs16)
        if (!time(name, run))
            return BenchFail(name, "the resizer failed");
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(kitresize, "SW SH DW DH [REPEAT]", "time the imaging kit's resizers on a synthetic picture",
                      RunKitResize);
