// radial IN OUT FILTER [--16] [--repeat N]: the radial filter (12..19) on a 24-bit picture,
// timed twice: the first call builds and blurs the mask, the repeats reuse it as previews do.
// With --16 a 16-bit copy (white 65535) is blended too and OUT is a 16-bit ".tiff".

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "image/BitmapImage.h"
#include "tonemap/engine/Tiff16Writer.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/filters/RadialMask.h"

namespace {

// Adds no state; its only job is to bring ApplyRadialFilter into public access, so the benchmark
// can call the filter directly on raw buffers.
class RadialBenchEngine : public CToneMapEngine {
public:
    using CToneMapEngine::ApplyRadialFilter;
};

// repeat defaults to 3 cached runs when --repeat is absent. filter stays 0 until the third
// positional argument sets it.
struct RadialRequest {
    std::string in, out;
    int filter = 0;
    bool want16 = false;
    int repeat = 3;
};

// Flags may sit anywhere among the positionals. Any other argument counts as positional, so an
// unknown option such as "--x" ends up failing the count check. On failure, why holds the message
// and request may be partly filled.
bool ParseRadialRequest(const BenchArgs& args, RadialRequest& request, std::string& why)
{
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--16") {
            request.want16 = true;
        } else if (args[i] == "--repeat") {
            // ++i consumes the count. A trailing "--repeat", a non-integer or a negative count
            // fails. A count of 0 is allowed and leaves only the first timed call.
            if (i + 1 >= args.size() || !BenchParseInt(args[++i], request.repeat) || request.repeat < 0) {
                why = "--repeat needs a count of 0 or more";
                return false;
            }
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 3) {
        why = "expected IN OUT FILTER";
        return false;
    }
    request.in = positional[0];
    request.out = positional[1];
    if (!BenchParseInt(positional[2], request.filter) || !IsRadialFilter(request.filter)) {
        why = "FILTER must be 12..19";
        return false;
    }
    // The 16-bit result goes through WriteTiff16, so the extension must be exactly "tiff" as
    // BenchExtension reports it, and "out.tif" is refused.
    if (request.want16 && BenchExtension(request.out) != "tiff") {
        why = "--16 writes a 16-bit \".tiff\" file";
        return false;
    }
    return true;
}

int RunRadial(const BenchArgs& args)
{
    RadialRequest request;
    std::string why;
    if (!ParseRadialRequest(args, request, why))
        return BenchFail("radial", why);
    CBitmapImage picture;
    if (!BenchReadRgb24(request.in, picture, why))
        return BenchFail(request.in, why);
    const int width = picture.GetWidth(), height = picture.GetHeight();
    // Counts bytes of packed RGB, e.g. 640x480 gives 921600. The snapshot and restores below treat
    // the pixels as that many contiguous bytes.
    const std::size_t values = std::size_t(width) * std::size_t(height) * 3;
    // Keeps the untouched input, so every repeat filters the same pixels rather than an
    // already-blended picture.
    const std::vector<std::uint8_t> original(picture.GetPixels(), picture.GetPixels() + values);
    std::vector<std::uint16_t> wide;
    // Rebuilds the 16-bit copy from the 8-bit original each time, since the filter blends into it
    // too. Multiplying by 257 maps 0 to 0, 128 to 32896 and 255 to 65535.
    auto widen = [&] {
        if (!request.want16)
            return;
        wide.resize(values);
        for (std::size_t i = 0; i < values; ++i)
            wide[i] = std::uint16_t(original[i] * 257);
    };

    RadialBenchEngine engine;
    widen();
    const BenchTimer first;
    // Without --16, wide stays empty and nullptr is passed, so no 16-bit buffer takes part.
    engine.ApplyRadialFilter(picture.GetPixels(), width, height, request.filter, wide.empty() ? nullptr : wide.data());
    const double firstMs = first.Milliseconds();
    double cachedMs = 0.0;
    // Both buffers are restored before each timer starts, so cachedMs sums only the filter calls
    // on the same engine.
    for (int i = 0; i < request.repeat; ++i) {
        std::copy(original.begin(), original.end(), picture.GetPixels());
        widen();
        const BenchTimer cached;
        engine.ApplyRadialFilter(picture.GetPixels(), width, height, request.filter,
                                 wide.empty() ? nullptr : wide.data());
        cachedMs += cached.Milliseconds();
    }
    // With --repeat 0 the mean prints as 0.0 instead of dividing by zero.
    std::printf("radial %d %dx%d%s: first %.1f ms (mask and blend), cached %.1f ms (blend, mean of %d)\n",
                request.filter, width, height, request.want16 ? " +16-bit" : "", firstMs,
                request.repeat ? cachedMs / request.repeat : 0.0, request.repeat);

    // The written result comes from the last filter call: the first call when repeat is 0.
    if (request.want16) {
        if (!WriteTiff16(request.out, wide.data(), width, height))
            return BenchFail(request.out, BenchWriteReason());
    } else if (const int error = picture.Save(request.out)) {
        return BenchFail(request.out, "cannot write the picture: " + BenchKitReason(error));
    }
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(radial, "IN OUT FILTER [--16] [--repeat N]",
                      "radial filter 12..19 on a 24-bit picture, timed with and without the cached mask", RunRadial);
