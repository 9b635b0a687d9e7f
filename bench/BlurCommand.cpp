// blur IN OUT SIZE: the recursive Gaussian (sigma = SIZE / 2) of a 24-bit picture.

#include <cstdio>
#include <cstdlib>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "image/BitmapImage.h"
#include "image/ImageFilters.h"

namespace {

// Arguments are checked before the picture is read, so bad input fails without touching the file.
int RunBlur(const BenchArgs& args)
{
    if (args.size() != 3)
        return BenchFail("blur", "expected IN OUT SIZE");
    double size = 0.0;
    // Only a parsed SIZE of 0 or more passes.
    if (!BenchParseNumber(args[2], size) || size < 0.0)
        return BenchFail("blur", "SIZE must be a finite number of 0 or more");
    CBitmapImage picture;
    std::string why;
    if (!BenchReadRgb24(args[0], picture, why))
        return BenchFail(args[0], why);
    // The timer covers only the blur, not the read or the save.
    const BenchTimer timer;
    // Blurs in place on the pixels that BenchReadRgb24 made 24-bit, and that buffer is what gets
    // saved to OUT.
    CImageFilters::GaussBlur8(picture.GetPixels(), picture.GetWidth(), picture.GetHeight(), size, 3);
    std::printf("blur %dx%d size %g: %.2f ms\n", picture.GetWidth(), picture.GetHeight(), size, timer.Milliseconds());
    if (const int error = picture.Save(args[1]))
        return BenchFail(args[1], "cannot write the picture: " + BenchKitReason(error));
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(blur, "IN OUT SIZE", "recursive Gaussian blur of a 24-bit picture (sigma = SIZE / 2), timed", RunBlur);
