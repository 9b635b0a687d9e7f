// pattern OUT: writes the program's pen texture (the "Pen && Ink" filter's pattern1.ptt) as a
// 24-bit BMP file.

#include <string>

#include "bench/BenchCommand.h"
#include "image/BitmapImage.h"
#include "tonemap/engine/filters/PenInkPattern.h"

namespace {

int RunPattern(const BenchArgs& args)
{
    if (args.size() != 1)
        return BenchFail("pattern", "expected OUT");
    const PenInkPattern pattern = MakePenInkPattern();
    CBitmapImage image;
    if (image.CreateFromRgb24(pattern.rgb.data(), pattern.width, pattern.height) != 0)
        return BenchFail("pattern", "out of memory");
    if (const int code = image.Save(args[0], IMAGE_BMP))
        return BenchFail(args[0], "cannot write the texture: " + BenchKitReason(code));
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(pattern, "OUT", "write the pen texture of the \"Pen && Ink\" filter as a 24-bit BMP file",
                      RunPattern);
