// poisson [WIDTH HEIGHT]: times the multigrid Poisson solver on a synthetic problem whose
// exact solution is known (a log-luminance field with soft gradients and hard edges, its
// Laplacian as the right-hand side), and prints the time, the relative residual and the
// relative error of the solution (both with the free constant removed).
// poisson FILE.hdr: times the gradient-domain compression of the picture's luminance.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchCommand.h"
#include "image/HdrImage.h"
#include "tonemap/engine/ColorMath.h"
#include "tonemap/engine/GradientDomainCompression.h"
#include "tonemap/engine/PoissonSolver.h"

namespace {

std::vector<float> SyntheticLogLuminance(const PoissonGrid& grid)
{
    std::vector<float> field(grid.Count());
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const double u = double(x) / grid.width;
            const double v = double(y) / grid.height;
            double value = 2.0 * std::sin(3.0 * u + 1.0) * std::cos(2.0 * v) + 0.3 * std::sin(40.0 * u * v);
            if ((u - 0.7) * (u - 0.7) + (v - 0.3) * (v - 0.3) < 0.01)
                value += 4.0;  // a light source
            if (u < 0.2 && v > 0.6)
                value -= 3.0;  // a shadow
            field[std::size_t(y) * grid.width + x] = float(value);
        }
    }
    return field;
}

double MeanOf(const std::vector<float>& v)
{
    double sum = 0.0;
    for (const float x : v)
        sum += x;
    return sum / double(v.size());
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int RunGradientCompression(const std::string& path)
{
    CHdrImage image;
    if (image.ReadRadiance(path) != 0)
        return BenchFail(path, "not a readable Radiance file");
    const auto start = std::chrono::steady_clock::now();
    FloatPlane luminance;
    luminance.Allocate(image.GetWidth(), image.GetHeight());
    const std::uint8_t* pixels = image.GetData();
#pragma omp parallel for schedule(static)
    for (int y = 0; y < luminance.height; ++y) {
        float* row = luminance.Row(y);
        for (int x = 0; x < luminance.width; ++x) {
            const std::uint8_t* p = pixels + 4 * (std::size_t(y) * luminance.width + x);
            const float scale = p[3] == 0 ? 0.0f : float(image.DecodeScale(p[3]));
            row[x] = RgbLuminance(p[0] * scale, p[1] * scale, p[2] * scale);
        }
    }
    std::string steps;
    auto step = start;
    auto lap = [&](int percent) {
        steps += " " + std::to_string(percent) + "%:" + std::to_string(SecondsSince(step)).substr(0, 5);
        step = std::chrono::steady_clock::now();
    };
    lap(0);
    FloatPlane out;
    CompressGradientDomain(luminance, out, 0.1f, 0.8f, lap);
    lap(100);
    std::printf("gradient-domain luminance %dx%d: %.3f s (seconds per step:%s)\n", out.width, out.height,
                SecondsSince(start), steps.c_str());
    return 0;
}

int RunPoisson(const BenchArgs& args)
{
    if (args.size() == 1)
        return RunGradientCompression(args[0]);
    PoissonGrid grid{6000, 4000};
    if (args.size() == 2) {
        grid.width = std::atoi(args[0].c_str());
        grid.height = std::atoi(args[1].c_str());
    } else if (!args.empty()) {
        return BenchFail("poisson", "expected [WIDTH HEIGHT] or FILE.hdr");
    }
    if (grid.width < 1 || grid.height < 1 || grid.width > 65535 || grid.height > 65535)
        return BenchFail("poisson", "bad size");

    const std::vector<float> exact = SyntheticLogLuminance(grid);
    std::vector<float> rhs(grid.Count());
    MultiplyLaplacian(exact.data(), rhs.data(), grid);
    std::vector<float> u(grid.Count());

    const auto start = std::chrono::steady_clock::now();
    SolvePoissonMultigrid(rhs.data(), u.data(), grid);
    const double seconds = SecondsSince(start);

    std::vector<float> defect(grid.Count());
    ComputeResidual(defect.data(), u.data(), rhs.data(), grid);
    const double residual = VectorNorm(defect.data(), grid) / VectorNorm(rhs.data(), grid);
    const double exactMean = MeanOf(exact);
    const double solvedMean = MeanOf(u);
    double errorSquared = 0.0;
    double exactSquared = 0.0;
    double maxError = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) {
        const double e = (u[i] - solvedMean) - (exact[i] - exactMean);
        errorSquared += e * e;
        exactSquared += (exact[i] - exactMean) * (exact[i] - exactMean);
        maxError = std::max(maxError, std::fabs(e));
    }
    std::printf("poisson %dx%d levels %d: %.3f s, relative residual %.3g, relative error %.3g, max error %.3g\n",
                grid.width, grid.height, PoissonLevelCount(grid), seconds, residual, std::sqrt(errorSquared / exactSquared),
                maxError);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(poisson, "[WIDTH HEIGHT | FILE.hdr]",
                      "time the multigrid Poisson solver on a synthetic problem (default 6000x4000), or the "
                      "gradient-domain compression of a picture's luminance",
                      RunPoisson);
