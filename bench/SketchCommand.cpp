// sketch IN OUT FILTER [--repeat N]: a drawing filter (22..25) on a 24-bit picture, timed over
// N runs on fresh copies (3 by default); OUT receives the result.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchCommand.h"
#include "image/BitmapImage.h"
#include "tonemap/engine/ToneMapEngine.h"

namespace {

// Sets m_dRow2 to 1.0 once, before any filter runs on this engine.
class SketchBenchEngine : public CToneMapEngine {
public:
    SketchBenchEngine() { m_dRow2 = 1.0; }
    using CToneMapEngine::ApplySketchFilter;
};

int RunSketch(const BenchArgs& args)
{
    std::vector<std::string> positional;
    int repeat = 3;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A trailing "--repeat" with no value becomes a positional argument. A non-numeric count
        // gives atoi 0, which is raised to 1, so at least one run happens.
        if (args[i] == "--repeat" && i + 1 < args.size()) {
            repeat = std::max(1, std::atoi(args[++i].c_str()));
            continue;
        }
        positional.push_back(args[i]);
    }
    if (positional.size() != 3)
        return BenchFail("sketch", "expected IN OUT FILTER");
    const int filter = std::atoi(positional[2].c_str());
    if (filter < 22 || filter > 25)
        return BenchFail("sketch", "FILTER must be 22..25");
    CBitmapImage picture;
    if (const int code = picture.Load(positional[0]))
        return BenchFail(positional[0], "cannot read the picture: " + BenchKitReason(code));
    // The byte count and copies below assume 3 bytes per pixel, so anything other than 24 bits is
    // refused.
    if (picture.GetBits() != 24)
        return BenchFail(positional[0], "not a 24-bit picture");

    const int width = picture.GetWidth(), height = picture.GetHeight();
    const std::size_t bytes = std::size_t(width) * height * 3;
    std::vector<std::uint8_t> work(bytes);
    SketchBenchEngine engine;
    // Keeps the fastest run. Starting at 1e300 makes the first run always replace it.
    double best = 1e300;
    for (int run = 0; run < repeat; ++run) {
        // Each run starts from the loaded pixels, so every run filters the same input.
        std::copy(picture.GetPixels(), picture.GetPixels() + bytes, work.begin());
        const auto start = std::chrono::steady_clock::now();
        engine.ApplySketchFilter(work.data(), width, height, filter, nullptr);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // work holds the last run's output, and that is the picture written to OUT.
    std::copy(work.begin(), work.end(), picture.GetPixels());
    if (const int code = picture.Save(positional[1]))
        return BenchFail(positional[1], "cannot write the picture: " + BenchKitReason(code));
    std::fprintf(stderr, "sketch %d on %dx%d: best of %d %.0f ms\n", filter, width, height, repeat, best);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(sketch, "IN OUT FILTER [--repeat N]",
                      "a drawing filter (22..25) on a 24-bit picture, timed", RunSketch);
