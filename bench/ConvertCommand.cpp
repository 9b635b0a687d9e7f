// convert IN OUT: loads any picture the raster image reads (type detected from the content)
// and saves it in the format OUT's extension names, as the program does; prints both timings.

#include <cstdio>
#include <string>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "image/BitmapImage.h"

namespace {

int RunConvert(const BenchArgs& args)
{
    if (args.size() != 2)
        return BenchFail("convert", "expected IN OUT");
    const std::string& in = args[0];
    const std::string& out = args[1];
    CBitmapImage picture;
    const BenchTimer loadTimer;
    if (const int error = picture.Load(in, IMAGE_AUTO))
        return BenchFail(in, "cannot load the picture: " + BenchKitReason(error));
    const double loadMs = loadTimer.Milliseconds();
    const BenchTimer saveTimer;
    if (const int error = picture.Save(out, IMAGE_AUTO))
        return BenchFail(out, "cannot save the picture: " + BenchKitReason(error));
    std::printf("convert %dx%d type %d: load %.2f ms, save %.2f ms\n", picture.GetWidth(), picture.GetHeight(),
                picture.GetFileType(), loadMs, saveTimer.Milliseconds());
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(convert, "IN OUT", "load a picture (type detected) and save it by OUT's extension", RunConvert);
