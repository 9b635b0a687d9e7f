// cmf dump FILE [--thumb OUT.ppm] | cmf make PICTURE OUT.cmf: colour-match profiles through the
// program's own reader and writer ("make" is "Load Image" without a window).

#include <cstdio>
#include <string>

#include "bench/BenchCommand.h"
#include "image/BitmapImage.h"
#include "platform/base/SafeFileWriter.h"
#include "tonemap/engine/finishing/ColorMatchProfile.h"

namespace {

// Writes a binary PPM (P6): the header, then width * 3 bytes from each row, which leaves out any
// padding past the pixels in the image's stride. Any failure abandons the writer instead of
// committing a partial file.
bool WritePpm(const std::string& path, const CBitmapImage& image)
{
    const std::string header = "P6\n" + std::to_string(image.GetWidth()) + " " + std::to_string(image.GetHeight()) +
                               "\n255\n";
    CSafeFileWriter writer;
    bool ok = writer.Open(path) && writer.Write(header.data(), header.size());
    // The loop stops at the first failed write.
    for (int y = 0; ok && y < image.GetHeight(); ++y)
        ok = writer.Write(image.GetPixels() + std::size_t(y) * image.GetRowBytes(), std::size_t(image.GetWidth()) * 3);
    if (!ok || !writer.Commit()) {
        writer.Abandon();
        return false;
    }
    return true;
}

int RunDump(const BenchArgs& args)
{
    std::string thumbPath;
    // Only "dump FILE" and "dump FILE --thumb OUT" are accepted. args[0] is the subcommand word.
    if (args.size() == 4 && args[2] == "--thumb")
        thumbPath = args[3];
    else if (args.size() != 2)
        return BenchFail("cmf", "expected dump FILE [--thumb OUT.ppm]");
    ColorMatchReference reference;
    std::string why;
    if (!ReadColorMatchProfileFile(args[1], reference, why))
        return BenchFail(args[1], why);
    // The thumbnail is written before anything is printed, so a failed write leaves stdout empty.
    if (!thumbPath.empty() && !WritePpm(thumbPath, reference.thumb))
        return BenchFail(thumbPath, BenchWriteReason());
    std::printf("thumbnail %d %d\n", reference.thumb.GetWidth(), reference.thumb.GetHeight());
    // Prints all 256 entries of the three channel CDFs with %.17g, which is enough digits to
    // round-trip a double, so two outputs can be compared exactly.
    for (int i = 0; i < 256; ++i)
        std::printf("cdf %d %.17g %.17g %.17g\n", i, reference.cdf[0][i], reference.cdf[1][i], reference.cdf[2][i]);
    return 0;
}

int RunMake(const BenchArgs& args)
{
    if (args.size() != 3)
        return BenchFail("cmf", "expected make PICTURE OUT.cmf");
    CBitmapImage loaded;
    // A load that reports success but leaves no pixels also fails; BenchKitReason then receives
    // code 0.
    if (const int code = loaded.Load(args[1]); code != 0 || !loaded.HasPixels())
        return BenchFail(args[1], "cannot load the picture: " + BenchKitReason(code));
    ColorMatchReference reference;
    // The histograms and thumbnail are built in memory first; the file is written only if that
    // succeeds.
    if (!MakeColorMatchReference(loaded, reference))
        return BenchFail(args[1], "cannot take the histograms and thumbnail");
    if (!WriteColorMatchProfileFile(args[2], reference.thumb, reference.cdf))
        return BenchFail(args[2], BenchWriteReason());
    return 0;
}

// Dispatches on the first argument. Each subcommand gets the full list, so its indices count the
// subcommand word.
int RunCmf(const BenchArgs& args)
{
    if (!args.empty() && args[0] == "dump")
        return RunDump(args);
    if (!args.empty() && args[0] == "make")
        return RunMake(args);
    return BenchFail("cmf", "expected dump or make");
}

}  // namespace

HALVORA_BENCH_COMMAND(cmf, "dump FILE [--thumb OUT.ppm] | make PICTURE OUT.cmf",
                      "print a colour-match profile as the program reads it, or make one from a picture", RunCmf);
