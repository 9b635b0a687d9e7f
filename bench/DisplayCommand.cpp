// display IN OUT.png: the document's display conversion of an HDR image (histogram and range
// over about 5000 samples, then the 32-bit display bitmap), saved as a 24-bit picture.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "image/BitmapImage.h"
#include "image/DisplayDib.h"
#include "image/HdrImage.h"

namespace {

constexpr int kRuns = 5;

int RunDisplay(const BenchArgs& args)
{
    if (args.size() != 2)
        return BenchFail("display", "expected IN OUT");
    CHdrImage image;
    std::string why;
    if (!BenchReadHdr(args[0], image, why))
        return BenchFail(args[0], why);
    const int width = image.GetWidth(), height = image.GetHeight();

    CDisplayDib dib;
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const BenchTimer timer;
        image.ComputeHistogram(255, image.DisplayHistogramStep());
        dib.Create(width, height);
        image.ToDisplayDib(dib.GetBits(), width, height, 0.0f);
        best = std::min(best, timer.Milliseconds());
    }
    std::printf("display %dx%d: %.2f ms (best of %d)\n", width, height, best, kRuns);

    // Bottom-up B, G, R, 0 to top-down R, G, B.
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = dib.GetBits() + std::size_t(height - 1 - y) * width * 4;
        std::uint8_t* out = rgb.data() + std::size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    CBitmapImage picture;
    if (picture.CreateFromRgb24(rgb.data(), width, height) != 0)
        return BenchFail(args[1], "out of memory");
    if (const int error = picture.Save(args[1]))
        return BenchFail(args[1], "cannot write the picture: " + BenchKitReason(error));
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(display, "IN.hdr OUT.png", "the document's display conversion of an HDR image, timed", RunDisplay);
