// halvora-bench mixer: the B/W mixer picker's point <-> weights arithmetic.
//   mixer weights X Y   ->  "R G B"
//   mixer point R G B   ->  "X Y"

#include "BenchCommand.h"

#include "tonemap/engine/filters/BwMixerWeights.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool ParseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && errno == 0 && std::isfinite(value);
}

int RunMixer(const BenchArgs& args)
{
    if (args.size() == 3 && args[0] == "weights") {
        double x = 0, y = 0;
        if (!ParseNumber(args[1], x) || !ParseNumber(args[2], y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
            return BenchFail("mixer weights", "X and Y must be numbers");
        const BwWeights w = WeightsFromPoint(int(x), int(y));
        std::printf("%.6f %.6f %.6f\n", double(w.r), double(w.g), double(w.b));
        return 0;
    }
    if (args.size() == 4 && args[0] == "point") {
        double r = 0, g = 0, b = 0;
        if (!ParseNumber(args[1], r) || !ParseNumber(args[2], g) || !ParseNumber(args[3], b))
            return BenchFail("mixer point", "R, G and B must be numbers");
        const MixerPoint p = PointFromWeights({float(r), float(g), float(b)});
        std::printf("%d %d\n", p.x, p.y);
        return 0;
    }
    return BenchFail("mixer", "usage: mixer weights X Y | mixer point R G B");
}

}  // namespace

HALVORA_BENCH_COMMAND(mixer, "weights X Y | point R G B", "B/W mixer picker: weights of a point, point of weights",
                      RunMixer);
