// sharpen IN.hdr OUT.hdr AMOUNT RADIUS: the Sharpen HDR dialog's OK on the whole image, an
// unsharp mask of the decoded pixels with AMOUNT in percent and RADIUS in pixels (sigma =
// RADIUS / 2), timed.

#include <cstdio>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "create/core/SharpenHdrEngine.h"
#include "image/HdrImage.h"

namespace {

bool ParseNonNegative(const std::string& text, double& value)
{
    return BenchParseNumber(text, value) && value >= 0.0 && value < 1e6;
}

int RunSharpen(const BenchArgs& args)
{
    if (args.size() != 4)
        return BenchFail("sharpen", "expected IN.hdr OUT.hdr AMOUNT RADIUS");
    double amount = 0.0, radius = 0.0;
    if (!ParseNonNegative(args[2], amount) || !ParseNonNegative(args[3], radius))
        return BenchFail("sharpen", "AMOUNT and RADIUS must be numbers of 0 or more");
    CHdrImage image;
    std::string why;
    if (!BenchReadHdr(args[0], image, why))
        return BenchFail(args[0], why);
    const BenchTimer timer;
    if (!CSharpenHdrEngine::SharpenHdr(&image, amount, radius))
        return BenchFail("sharpen", "out of memory");
    std::printf("sharpen %dx%d amount %g radius %g: %.2f ms\n", image.GetWidth(), image.GetHeight(), amount, radius,
                timer.Milliseconds());
    if (!BenchWriteHdr(args[1], image, why))
        return BenchFail(args[1], why);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(sharpen, "IN.hdr OUT.hdr AMOUNT RADIUS",
                      "unsharp mask of an HDR image, AMOUNT in percent, RADIUS in pixels, timed", RunSharpen);
