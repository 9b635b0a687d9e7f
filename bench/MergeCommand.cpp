// merge [--weighting 0|1|2] [--response 0|1|2] --ev E1,E2,... OUT.hdr IN1 IN2 ...: loads the
// pictures as the creation workflow does, gives each the exposure factor 2^EV, merges them
// and writes OUT as a Radiance file.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchCommand.h"
#include "bench/BenchSources.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"

namespace {

int RunMerge(const BenchArgs& args)
{
    int weighting = 0, response = 0;
    std::vector<float> evs;
    std::vector<std::string> paths;
    // Options may come anywhere, and every other argument is a path whose first entry is OUT. An
    // option given last with no value is kept as a path.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--weighting" && hasValue) {
            if (!BenchParseChoice(args[++i], weighting))
                return BenchFail("merge", "--weighting takes 0, 1 or 2");
        } else if (arg == "--response" && hasValue) {
            if (!BenchParseChoice(args[++i], response))
                return BenchFail("merge", "--response takes 0, 1 or 2");
        } else if (arg == "--ev" && hasValue) {
            if (!BenchParseNumbers(args[++i], evs))
                return BenchFail("merge", "--ev takes a comma-separated list of finite numbers");
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() < 2)
        return BenchFail("merge", "expected OUT.hdr and at least one picture");
    const std::string out = paths.front();
    paths.erase(paths.begin());
    // Here "--ev -1,0,1 out.hdr a b c" gives three values for three pictures. A second --ev is
    // passed to BenchParseNumbers with the same vector.
    if (evs.size() != paths.size())
        return BenchFail("merge", "--ev needs one value per picture");

    std::string message;
    // Merge and write failures below use message as their reason whenever it is not empty.
    BenchKeepLastMessage(message, IDOK);
    const double start = BenchSeconds();
    std::string error;
    SourceExposureList sources = LoadBenchSources(paths, evs, error);
    // An empty list means loading failed, and error carries the reason.
    if (sources.empty())
        return BenchFail("merge", error);
    const double loaded = BenchSeconds();

    CHdrImage image;
    // Without curves a custom choice merges like the default, as the workflow's direct route does.
    if (!image.MergeExposures(&sources, nullptr, weighting, nullptr, response, nullptr))
        return BenchFail("merge", message.empty() ? "nothing merged" : message);
    const double merged = BenchSeconds();
    // WriteRadiance returns 0 on success.
    if (image.WriteRadiance(out) != 0)
        return BenchFail(out, message.empty() ? BenchWriteReason() : message);
    const double written = BenchSeconds();
    // The three times are the differences between consecutive BenchSeconds readings taken around
    // load, merge and write.
    std::printf("%dx%d from %zu pictures: load %.3f s, merge %.3f s, write %.3f s\n", image.GetWidth(),
                image.GetHeight(), sources.size(), loaded - start, merged - loaded, written - merged);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(merge, "[--weighting 0|1|2] [--response 0|1|2] --ev E1,E2,... OUT.hdr IN1 IN2 ...",
                      "merge differently exposed pictures into a Radiance HDR image", RunMerge);
