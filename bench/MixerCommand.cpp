// halvora-bench mixer: the B/W mixer picker's point <-> weights arithmetic.
//   mixer weights X Y   ->  "R G B"
//   mixer point R G B   ->  "X Y"

#include "BenchCommand.h"

#include "tonemap/engine/filters/BwMixerWeights.h"

#include <cmath>
#include <cstdio>

namespace {

int RunMixer(const BenchArgs& args)
{
    if (args.size() == 3 && args[0] == "weights") {
        double x = 0, y = 0;
        // The 1e6 bound keeps int(x) and int(y) within int range. The conversion truncates toward
        // zero, e.g. 12.9 becomes 12 and -3.7 becomes -3.
        if (!BenchParseNumber(args[1], x) || !BenchParseNumber(args[2], y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
            return BenchFail("mixer weights", "X and Y must be numbers");
        const BwWeights w = WeightsFromPoint(int(x), int(y));
        std::printf("%.6f %.6f %.6f\n", double(w.r), double(w.g), double(w.b));
        return 0;
    }
    if (args.size() == 4 && args[0] == "point") {
        double r = 0, g = 0, b = 0;
        if (!BenchParseNumber(args[1], r) || !BenchParseNumber(args[2], g) || !BenchParseNumber(args[3], b))
            return BenchFail("mixer point", "R, G and B must be numbers");
        // The weights are narrowed to float before PointFromWeights is called, and the point's
        // integer coordinates are printed.
        const MixerPoint p = PointFromWeights({float(r), float(g), float(b)});
        std::printf("%d %d\n", p.x, p.y);
        return 0;
    }
    return BenchFail("mixer", "usage: mixer weights X Y | mixer point R G B");
}

}  // namespace

HALVORA_BENCH_COMMAND(mixer, "weights X Y | point R G B", "B/W mixer picker: weights of a point, point of weights",
                      RunMixer);
