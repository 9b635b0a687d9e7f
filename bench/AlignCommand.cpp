// align REF IN [--rotation] [--start-angle A] [-o OUT]: runs the initial alignment of the pair
// and prints the offsets and angle found for IN as "dx dy angle"; with -o it also applies them
// and saves the aligned picture (by OUT's extension; 16-bit sources as Radiance files).
// --start-angle gives IN the angle A (degrees) beforehand, as a pair turned by hand.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchCommand.h"
#include "bench/BenchSources.h"
#include "bench/ConsoleAlignHost.h"
#include "create/core/AlignEngine.h"
#include "platform/base/MessageBox.h"

namespace {

int RunAlign(const BenchArgs& args)
{
    bool rotation = false;
    float startAngle = 0.0f;
    std::string output;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rotation")
            rotation = true;
        else if (args[i] == "--start-angle" && i + 1 < args.size())
            startAngle = std::strtof(args[++i].c_str(), nullptr);
        else if (args[i] == "-o" && i + 1 < args.size())
            output = args[++i];
        else
            paths.push_back(args[i]);
    }
    if (paths.size() != 2)
        return BenchFail("align", "expected REF IN [--rotation] [--start-angle A] [-o OUT]");

    std::string message;
    BenchKeepLastMessage(message, IDNO);
    const double start = BenchSeconds();
    std::string error;
    // The reference is the picture with the smallest |EV|.
    SourceExposureList sources = LoadBenchSources(paths, {0.0f, 1.0f}, error);
    if (sources.empty())
        return BenchFail("align", error);
    const double loaded = BenchSeconds();

    ConsoleAlignHost host(output);
    CAlignEngine engine(host);
    if (!engine.SetSources(&sources))
        return BenchFail("align", "the pictures cannot be aligned");
    engine.SetViewSize(kAlignViewWidth, kAlignViewHeight);
    engine.m_bRotation = rotation;
    SourceExposure& moved = *sources[1];
    moved.angle = startAngle;
    engine.OnTimer(1);
    const double found = BenchSeconds();
    std::printf("%d %d %g\n", moved.offsetX, moved.offsetY, double(moved.angle));

    double applied = found;
    if (!output.empty()) {
        const int done = moved.is16Bit ? engine.ApplyAlignment16(sources[0].get(), &moved, true)
                                       : engine.ApplyAlignment8(sources[0].get(), &moved, true);
        if (!done)
            return BenchFail(output, message.empty() ? "not saved" : message);
        applied = BenchSeconds();
    }
    std::fprintf(stderr, "load %.3f s, search %.3f s, apply and save %.3f s\n", loaded - start, found - loaded,
                 applied - found);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(align, "REF IN [--rotation] [--start-angle A] [-o OUT]",
                      "find the shift (and rotation) of IN against REF, print \"dx dy angle\", optionally save it aligned",
                      RunAlign);
