// poisson [WIDTH HEIGHT]: times the multigrid Poisson solver on a synthetic problem whose
// exact solution is known (a log-luminance field with soft gradients and hard edges, its
// Laplacian as the right-hand side), and prints the time, the relative residual and the
// relative error of the solution (both with the free constant removed).
// poisson FILE.hdr [--accuracy]: times the gradient-domain compression of the picture's
// luminance; with --accuracy also compares the multigrid solution of the picture's Poisson
// problem with a converged reference (the relative residual, the error of the log luminance
// and the difference of the final normalised luminance).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchCommand.h"
#include "image/HdrImage.h"
#include "tonemap/engine/kernels/ColorMath.h"
#include "tonemap/engine/kernels/GradientDomainCompression.h"
#include "tonemap/engine/kernels/PoissonSolver.h"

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
    // The sum is taken in double so rounding stays small over millions of float values.
    double sum = 0.0;
    for (const float x : v)
        sum += x;
    return sum / double(v.size());
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each pixel has four bytes: three channel bytes and an exponent byte that DecodeScale turns into
// a factor. An exponent byte of 0 gives black. Rows are independent, so they are filled in
// parallel.
FloatPlane PictureLuminance(const CHdrImage& image)
{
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
    return luminance;
}

// rhs - Laplacian(u) in double, with the same reflecting borders as the solver.
std::vector<double> DoubleResidual(const std::vector<double>& u, const std::vector<double>& rhs, const PoissonGrid& grid)
{
    std::vector<double> defect(u.size());
    const int w = grid.width;
    const int h = grid.height;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const double c = u[i];
            // A missing neighbour is replaced by the centre value, so its term cancels. At a
            // corner only two of the four differences remain, which is the zero-flux border.
            const double left = x > 0 ? u[i - 1] : c;
            const double right = x + 1 < w ? u[i + 1] : c;
            const double up = y > 0 ? u[i - w] : c;
            const double down = y + 1 < h ? u[i + w] : c;
            defect[i] = rhs[i] - (left + right + up + down - 4.0 * c);
        }
    }
    return defect;
}

// Euclidean length, accumulated in double.
double Norm(const std::vector<double>& v)
{
    double sum = 0.0;
    for (const double x : v)
        sum += x * x;
    return std::sqrt(sum);
}

// Reference solution: defect correction with the multigrid itself, the solution and the
// defect kept in double, until the residual stops falling. The right-hand side has its mean
// removed first (the part no Neumann solution can reach).
std::vector<double> ReferenceSolve(const std::vector<double>& rhs, const FloatPlane& first, const PoissonGrid& grid)
{
    // The refinement starts from the multigrid's own float solution, widened to double.
    std::vector<double> u(first.data.get(), first.data.get() + first.Count());
    FloatPlane defect, correction;
    defect.Allocate(grid.width, grid.height);
    const double rhsNorm = Norm(rhs);
    // The huge start value keeps the first round from stopping on the "stopped falling" test.
    double last = 1e300;
    for (int round = 1; round <= 12; ++round) {
        const std::vector<double> d = DoubleResidual(u, rhs, grid);
        const double residual = Norm(d) / rhsNorm;
        std::printf("  reference round %d: relative residual %.3g\n", round, residual);
        std::fflush(stdout);
        // Stops after at most 12 rounds, once the residual is below 1e-10, or when it fell by less
        // than half. For example, 1e-4 followed by 6e-5 stops, because 6e-5 > 5e-5. The residual
        // is measured before the round's correction, so a stopping round adds nothing.
        if (residual < 1e-10 || residual > 0.5 * last)
            break;
        last = residual;
        // The solver takes float planes, so the defect is narrowed for the solve, while the
        // correction is added into the double solution.
        for (std::size_t i = 0; i < d.size(); ++i)
            defect.data[i] = float(d[i]);
        SolvePoissonMultigrid(defect, correction);
        for (std::size_t i = 0; i < u.size(); ++i)
            u[i] += correction.data[i];
    }
    return u;
}

struct Difference {
    double mean = 0.0, max = 0.0, p999 = 0.0;
};

// Both planes must have the same non-zero count.
Difference Compare(const FloatPlane& a, const FloatPlane& b)
{
    std::vector<float> d(a.Count());
    double sum = 0.0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        // The 8-bit store keeps 0..1: compare what can reach the picture.
        d[i] = std::fabs(std::clamp(a.data[i], 0.0f, 1.0f) - std::clamp(b.data[i], 0.0f, 1.0f));
        sum += d[i];
    }
    // This is the 99.9th-percentile position; for 1,000,000 values it is index 999,000.
    // nth_element places the value of that rank there. The maximum is taken over all values
    // afterwards, which is unaffected by the reordering.
    const std::size_t at = std::size_t(double(d.size()) * 0.999);
    std::nth_element(d.begin(), d.begin() + std::ptrdiff_t(at), d.end());
    return {sum / double(d.size()), double(*std::max_element(d.begin(), d.end())), double(d[at])};
}

// The multigrid's accuracy on a real picture's Poisson problem, against a converged solve.
void ReportAccuracy(const FloatPlane& divergence, const FloatPlane& solved)
{
    const PoissonGrid grid{divergence.width, divergence.height};
    std::vector<double> rhs(divergence.data.get(), divergence.data.get() + divergence.Count());
    // The divergence mean is removed so the right-hand side lies in the range a zero-flux solution
    // can reach.
    double mean = 0.0;
    for (const double v : rhs)
        mean += v;
    mean /= double(rhs.size());
    std::printf("  divergence mean %.3g (removed for the reference)\n", mean);
    for (double& v : rhs)
        v -= mean;
    const std::vector<double> reference = ReferenceSolve(rhs, solved, grid);

    const std::vector<double> u(solved.data.get(), solved.data.get() + solved.Count());
    const double residual = Norm(DoubleResidual(u, rhs, grid)) / Norm(rhs);
    // The two solutions may differ by a free constant, so their mean difference is taken out
    // before errors are measured.
    double shift = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i)
        shift += u[i] - reference[i];
    shift /= double(u.size());
    double errorSquared = 0.0, referenceSquared = 0.0, referenceMean = 0.0, maxError = 0.0;
    for (const double v : reference)
        referenceMean += v;
    referenceMean /= double(reference.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        const double e = u[i] - shift - reference[i];
        errorSquared += e * e;
        // The error is relative to the reference's spread about its own mean, not to its raw size.
        referenceSquared += (reference[i] - referenceMean) * (reference[i] - referenceMean);
        maxError = std::max(maxError, std::fabs(e));
    }
    std::printf("multigrid: relative residual %.3g; log-luminance error against the reference: relative %.3g, "
                "max %.3g\n",
                residual, std::sqrt(errorSquared / referenceSquared), maxError);

    // Both log solutions go through the same final conversion, so the comparison shows what each
    // would put in the picture.
    FloatPlane ours, converged;
    ours.Allocate(grid.width, grid.height);
    converged.Allocate(grid.width, grid.height);
    for (std::size_t i = 0; i < u.size(); ++i) {
        ours.data[i] = solved.data[i];
        converged.data[i] = float(reference[i]);
    }
    LuminanceFromLogSolution(ours);
    LuminanceFromLogSolution(converged);
    const Difference diff = Compare(ours, converged);
    std::printf("final luminance (0..1) against the reference: mean |diff| %.3g, 99.9th percentile %.3g, max %.3g "
                "(x255: %.2f, %.2f, %.2f)\n",
                diff.mean, diff.p999, diff.max, diff.mean * 255, diff.p999 * 255, diff.max * 255);
}

int RunGradientCompression(const std::string& path, bool accuracy)
{
    CHdrImage image;
    // ReadRadiance returns 0 on success.
    if (image.ReadRadiance(path) != 0)
        return BenchFail(path, "not a readable Radiance file");
    const auto start = std::chrono::steady_clock::now();
    const FloatPlane luminance = PictureLuminance(image);
    std::string steps;
    auto step = start;
    // Each call appends the percent and the seconds since the previous call. std::to_string gives
    // six decimals and substr keeps five characters, e.g. "0.123456" becomes "0.123".
    auto lap = [&](int percent) {
        steps += " " + std::to_string(percent) + "%:" + std::to_string(SecondsSince(step)).substr(0, 5);
        step = std::chrono::steady_clock::now();
    };
    lap(0);
    FloatPlane divergence;
    // The lap callback is also passed into AttenuatedDivergence.
    AttenuatedDivergence(luminance, divergence, 0.1f, 0.8f, lap);
    FloatPlane out;
    SolvePoissonMultigrid(divergence, out);
    lap(90);
    FloatPlane solved;
    // The log-domain solution is copied before LuminanceFromLogSolution overwrites out, because
    // ReportAccuracy needs it.
    if (accuracy) {
        solved.Allocate(out.width, out.height);
        std::copy(out.data.get(), out.data.get() + out.Count(), solved.data.get());
    }
    LuminanceFromLogSolution(out);
    lap(100);
    std::printf("gradient-domain luminance %dx%d: %.3f s (seconds per step:%s)\n", out.width, out.height,
                SecondsSince(start), steps.c_str());
    if (accuracy)
        ReportAccuracy(divergence, solved);
    return 0;
}

int RunPoisson(const BenchArgs& args)
{
    // Any first argument containing a dot is taken as a picture path, so "640 480" runs the
    // synthetic problem while "pic.hdr --accuracy" runs the picture mode.
    if (!args.empty() && args[0].find('.') != std::string::npos) {
        if (args.size() > 2 || (args.size() == 2 && args[1] != "--accuracy"))
            return BenchFail("poisson", "expected FILE.hdr [--accuracy]");
        return RunGradientCompression(args[0], args.size() == 2);
    }
    PoissonGrid grid{6000, 4000};
    if (args.size() == 2) {
        // atoi returns 0 for text that is not a number, which the size check then rejects.
        grid.width = std::atoi(args[0].c_str());
        grid.height = std::atoi(args[1].c_str());
    } else if (!args.empty()) {
        return BenchFail("poisson", "expected [WIDTH HEIGHT] or FILE.hdr");
    }
    if (grid.width < 1 || grid.height < 1 || grid.width > 65535 || grid.height > 65535)
        return BenchFail("poisson", "bad size");

    const std::vector<float> exact = SyntheticLogLuminance(grid);
    std::vector<float> rhs(grid.Count());
    // The right-hand side is the Laplacian of the known field, so that field solves the problem up
    // to a constant.
    MultiplyLaplacian(exact.data(), rhs.data(), grid);
    std::vector<float> u(grid.Count());

    const auto start = std::chrono::steady_clock::now();
    SolvePoissonMultigrid(rhs.data(), u.data(), grid);
    const double seconds = SecondsSince(start);

    std::vector<float> defect(grid.Count());
    ComputeResidual(defect.data(), u.data(), rhs.data(), grid);
    // The relative residual is the norm of the defect divided by the norm of the right-hand side.
    const double residual = VectorNorm(defect.data(), grid) / VectorNorm(rhs.data(), grid);
    const double exactMean = MeanOf(exact);
    const double solvedMean = MeanOf(u);
    double errorSquared = 0.0;
    double exactSquared = 0.0;
    double maxError = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) {
        // Each side has its own mean removed, because a zero-flux Poisson solution is fixed only
        // up to an added constant.
        const double e = (u[i] - solvedMean) - (exact[i] - exactMean);
        errorSquared += e * e;
        exactSquared += (exact[i] - exactMean) * (exact[i] - exactMean);
        maxError = std::max(maxError, std::fabs(e));
    }
    // The relative error is the error's norm divided by the exact field's spread about its mean.
    std::printf("poisson %dx%d levels %d: %.3f s, relative residual %.3g, relative error %.3g, max error %.3g\n",
                grid.width, grid.height, PoissonLevelCount(grid), seconds, residual, std::sqrt(errorSquared / exactSquared),
                maxError);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(poisson, "[WIDTH HEIGHT | FILE.hdr [--accuracy]]",
                      "time the multigrid Poisson solver on a synthetic problem (default 6000x4000), or the "
                      "gradient-domain compression of a picture's luminance and the solver's accuracy on it",
                      RunPoisson);
