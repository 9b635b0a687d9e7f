// raw IN OUT.tif [--8]: decodes a camera RAW file to 16-bit linear RGB written as a 16-bit
// TIFF, or with --8 through the 8-bit decode written as an 8-bit TIFF; prints the decode time.

#include <cstdio>
#include <string>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "image/BitmapImage.h"
#include "image/RawDecode.h"
#include "tonemap/engine/Tiff16Writer.h"

namespace {

int RunRaw(const BenchArgs& args)
{
    const bool eightBit = args.size() == 3 && args[2] == "--8";
    if (args.size() != 2 && !eightBit)
        return BenchFail("raw", "expected IN OUT.tif [--8]");
    const std::string& in = args[0];
    const std::string& out = args[1];
    int width = 0, height = 0;
    const BenchTimer timer;
    if (eightBit) {
        auto rgb = RawDecode8(in, width, height);
        if (!rgb)
            return BenchFail(in, "not a readable camera RAW file");
        const double decodeMs = timer.Milliseconds();
        CBitmapImage picture;
        if (picture.CreateFromRgb24(rgb.get(), width, height) != 0)
            return BenchFail(out, "out of memory");
        if (const int error = picture.Save(out, IMAGE_TIFF))
            return BenchFail(out, "cannot write the TIFF: " + BenchKitReason(error));
        std::printf("raw 8-bit %dx%d: decode %.2f ms\n", width, height, decodeMs);
        return 0;
    }
    auto rgb = RawDecode16(in, width, height);
    if (!rgb)
        return BenchFail(in, "not a readable camera RAW file");
    const double decodeMs = timer.Milliseconds();
    if (!WriteTiff16(out, rgb.get(), width, height))
        return BenchFail(out, BenchWriteReason());
    std::printf("raw 16-bit %dx%d: decode %.2f ms\n", width, height, decodeMs);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(raw, "IN OUT.tif [--8]", "decode a camera RAW file to a 16-bit (or --8: 8-bit) TIFF", RunRaw);
