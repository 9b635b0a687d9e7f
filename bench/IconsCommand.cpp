// icons OUTDIR: writes the colour-match picker's four command icons as 24-bit PNG files under
// their shipped names (the files in res/ are made with it).

#include <string>

#include "bench/BenchCommand.h"
#include "image/BitmapImage.h"
#include "tonemap/engine/finishing/PickerIcons.h"

namespace {

int RunIcons(const BenchArgs& args)
{
    if (args.size() != 1)
        return BenchFail("icons", "expected OUTDIR");
    for (int i = 0; i < kPickerIconCount; ++i) {
        const std::string path = args[0] + "/" + kPickerIconFiles[i];
        CBitmapImage image;
        if (image.CreateFromRgb24(DrawPickerIcon(i).data(), kPickerIconSide, kPickerIconSide) != 0)
            return BenchFail("icons", "out of memory");
        if (const int code = image.Save(path, IMAGE_PNG))
            return BenchFail(path, "cannot write the icon: " + BenchKitReason(code));
    }
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(icons, "OUTDIR", "write the colour-match picker's command icons as 24-bit PNG files", RunIcons);
