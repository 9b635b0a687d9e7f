#include "tonemap/engine/kernels/PoissonSolver.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Parallel.h"
#include "platform/base/ProgressHost.h"
#include "platform/base/ProgressPulse.h"

namespace {

// A right-hand side the Neumann problem can solve: random values with their mean removed.
std::vector<float> CompatibleRhs(const PoissonGrid& grid, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> rhs(grid.Count());
    for (float& v : rhs)
        v = value(random);
    const double mean = std::accumulate(rhs.begin(), rhs.end(), 0.0) / double(rhs.size());
    for (float& v : rhs)
        v = float(v - mean);
    return rhs;
}

// The Laplacian of a log-luminance-like field: smooth shading plus a bright disc and a shadow,
// as the divergence of a real picture looks.
std::vector<float> PictureLikeRhs(const PoissonGrid& grid)
{
    std::vector<float> field(grid.Count());
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const double u = double(x) / grid.width;
            const double v = double(y) / grid.height;
            double value = 2.0 * std::sin(3.0 * u + 1.0) * std::cos(2.0 * v);
            if ((u - 0.7) * (u - 0.7) + (v - 0.3) * (v - 0.3) < 0.04)
                value += 4.0;
            if (u < 0.3 && v > 0.6)
                value -= 3.0;
            field[std::size_t(y) * grid.width + x] = float(value);
        }
    }
    std::vector<float> rhs(grid.Count());
    MultiplyLaplacian(field.data(), rhs.data(), grid);
    return rhs;
}

double Mean(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Direct solve: Cholesky of the negated Laplacian plus the all-ones matrix / n, which is
// positive definite and gives the solution of mean zero; one solution per right-hand side.
std::vector<std::vector<double>> DirectSolve(const std::vector<std::vector<float>>& rhsList, const PoissonGrid& grid)
{
    const int n = int(grid.Count());
    std::vector<double> m(std::size_t(n) * n, 1.0 / n);
    auto at = [&](int i, int j) -> double& { return m[std::size_t(i) * n + j]; };
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            const int i = y * grid.width + x;
            const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& nb : neighbours) {
                if (nb[0] < 0 || nb[0] >= grid.width || nb[1] < 0 || nb[1] >= grid.height)
                    continue;
                at(i, i) += 1.0;
                at(i, nb[1] * grid.width + nb[0]) -= 1.0;
            }
        }
    }
    for (int j = 0; j < n; ++j) {
        double d = at(j, j);
        for (int k = 0; k < j; ++k)
            d -= at(j, k) * at(j, k);
        at(j, j) = std::sqrt(d);
        for (int i = j + 1; i < n; ++i) {
            double s = at(i, j);
            for (int k = 0; k < j; ++k)
                s -= at(i, k) * at(j, k);
            at(i, j) = s / at(j, j);
        }
    }
    std::vector<std::vector<double>> solutions;
    for (const std::vector<float>& rhs : rhsList) {
        std::vector<double> u(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            double s = -double(rhs[std::size_t(i)]);
            for (int k = 0; k < i; ++k)
                s -= at(i, k) * u[std::size_t(k)];
            u[std::size_t(i)] = s / at(i, i);
        }
        for (int i = n - 1; i >= 0; --i) {
            double s = u[std::size_t(i)];
            for (int k = i + 1; k < n; ++k)
                s -= at(k, i) * u[std::size_t(k)];
            u[std::size_t(i)] = s / at(i, i);
        }
        solutions.push_back(std::move(u));
    }
    return solutions;
}

double RelativeResidual(const std::vector<float>& u, const std::vector<float>& rhs, const PoissonGrid& grid)
{
    std::vector<float> defect(grid.Count());
    ComputeResidual(defect.data(), u.data(), rhs.data(), grid);
    return VectorNorm(defect.data(), grid) / VectorNorm(rhs.data(), grid);
}

// Relative distance of a solution from the direct one, the free constant removed.
double SolutionError(const std::vector<float>& u, const std::vector<double>& exact)
{
    const std::vector<double> solved(u.begin(), u.end());
    const double shift = Mean(solved);
    double errorSquared = 0.0;
    double exactSquared = 0.0;
    for (std::size_t i = 0; i < exact.size(); ++i) {
        errorSquared += (solved[i] - shift - exact[i]) * (solved[i] - shift - exact[i]);
        exactSquared += exact[i] * exact[i];
    }
    return std::sqrt(errorSquared / exactSquared);
}

// With two or more coarse levels the coarse-grid corrections carry the smooth part of the
// solution, so it matches the direct solve closely.
TEST(PoissonSolverTest, MultigridMatchesDirectSolve)
{
    for (const PoissonGrid grid : {PoissonGrid{40, 34}, PoissonGrid{34, 41}}) {
        ASSERT_EQ(PoissonLevelCount(grid), 2);
        const std::vector<std::vector<float>> rhsList = {PictureLikeRhs(grid), CompatibleRhs(grid, unsigned(grid.width))};
        const std::vector<std::vector<double>> exact = DirectSolve(rhsList, grid);
        for (std::size_t k = 0; k < rhsList.size(); ++k) {
            const std::vector<float>& rhs = rhsList[k];
            std::vector<float> u(grid.Count());
            SolvePoissonMultigrid(rhs.data(), u.data(), grid);
            EXPECT_LT(SolutionError(u, exact[k]), 0.002) << grid.width << "x" << grid.height;
            EXPECT_LT(RelativeResidual(u, rhs, grid), 0.001) << grid.width << "x" << grid.height;
        }
    }
}

// With one coarse level (smaller side 16 to 31) the coarsest correction is zero and the
// smoother alone works on the full grid: the residual meets the smoother's tolerance, the
// smooth part of the solution is only approximate.
TEST(PoissonSolverTest, SingleLevelMeetsTheSmootherTolerance)
{
    const PoissonGrid grid{23, 45};
    ASSERT_EQ(PoissonLevelCount(grid), 1);
    const std::vector<float> rhs = PictureLikeRhs(grid);
    std::vector<float> u(grid.Count());
    SolvePoissonMultigrid(rhs.data(), u.data(), grid);
    EXPECT_LT(RelativeResidual(u, rhs, grid), 0.001);
    EXPECT_LT(SolutionError(u, DirectSolve({rhs}, grid)[0]), 0.25);
}

// The solver reaches the window between bands of rows of every pass (each pulse pumps here), on
// a grid big enough for several threads, and the bands do not change a bit of the solution.
TEST(PoissonSolverTest, PumpsMessagesThroughoutTheSolveWithoutChangingIt)
{
    struct CountingHost : NullProgressHost {
        void PumpMessages() override { ++pumps; }
        int pumps = 0;
    } host;
    const PoissonGrid grid{401, 331};
    const std::vector<float> rhs = PictureLikeRhs(grid);
    std::vector<float> plain(grid.Count());
    SolvePoissonMultigrid(rhs.data(), plain.data(), grid);

    std::vector<float> banded(grid.Count());
    SetPulseBandLengthForTests(5);
    {
        const CProgressPulseScope pulse(host);
        SolvePoissonMultigrid(rhs.data(), banded.data(), grid);
    }
    SetPulseBandLengthForTests(0);
    EXPECT_EQ(std::memcmp(plain.data(), banded.data(), plain.size() * sizeof(float)), 0);
    // Far more than one pulse per pass over the full grid (331 rows in bands of 5).
    EXPECT_GT(host.pumps, 10 * grid.height / 5);
}

TEST(PoissonSolverTest, SmallAndFlatProblemsGiveZero)
{
    for (const PoissonGrid grid : {PoissonGrid{1, 1}, PoissonGrid{15, 400}, PoissonGrid{64, 48}}) {
        const bool small = std::min(grid.width, grid.height) < 16;
        const std::vector<float> rhs = small ? CompatibleRhs(grid, 3) : std::vector<float>(grid.Count(), 0.0f);
        std::vector<float> u(grid.Count(), 42.0f);
        SolvePoissonMultigrid(rhs.data(), u.data(), grid);
        for (const float v : u)
            ASSERT_EQ(v, 0.0f) << grid.width << "x" << grid.height;
    }
}

TEST(PoissonSolverTest, LaplacianReflectsAtTheBorders)
{
    const PoissonGrid grid{3, 2};
    const std::vector<float> u = {1, 2, 4,
                                  8, 16, 32};
    std::vector<float> result(grid.Count());
    MultiplyLaplacian(u.data(), result.data(), grid);
    // Corner (0, 0): right 2 and below 8, two neighbours replaced by the centre: 2 + 8 - 2 * 1.
    EXPECT_EQ(result[0], 8.0f);
    // Edge (1, 0): 1 + 4 + 16 - 3 * 2.
    EXPECT_EQ(result[1], 15.0f);
    EXPECT_EQ(result[5], 4.0f + 16.0f - 2.0f * 32.0f);
}

TEST(PoissonSolverTest, RestrictAveragesTheCoveredCells)
{
    const PoissonGrid fine{5, 2};
    const std::vector<float> in = {1, 2, 3, 4, 5,
                                   1, 2, 3, 4, 5};
    const PoissonGrid coarse{2, 1};
    std::vector<float> out(coarse.Count());
    RestrictPlane(in.data(), fine, out.data(), coarse);
    // A 2.5-cell window: columns 0..2 and 2..4.
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 4.0f);
}

TEST(PoissonSolverTest, ProlongateInterpolatesAndKeepsConstants)
{
    const PoissonGrid coarse{4, 3};
    const PoissonGrid fine{8, 6};
    std::vector<float> ramp(coarse.Count());
    for (int y = 0; y < coarse.height; ++y)
        for (int x = 0; x < coarse.width; ++x)
            ramp[std::size_t(y * coarse.width + x)] = float(x);
    std::vector<float> out(fine.Count(), 5.0f);
    ProlongatePlane(ramp.data(), coarse, out.data(), fine);
    // Fine column x sits at coarse position x / 2 - 0.25; the border columns clamp.
    const float expected[8] = {0.0f, 0.25f, 0.75f, 1.25f, 1.75f, 2.25f, 2.75f, 3.0f};
    for (int y = 0; y < fine.height; ++y)
        for (int x = 0; x < fine.width; ++x)
            ASSERT_NEAR(out[std::size_t(y * fine.width + x)], expected[x], 1e-6) << x << "," << y;

    std::vector<float> ones(coarse.Count(), 1.0f);
    ProlongatePlane(ones.data(), coarse, out.data(), fine, true);
    EXPECT_NEAR(out[3], 2.25f, 1e-6);
}

TEST(PoissonSolverTest, BiCGConvergesAndLeavesZeroProblemsAlone)
{
    const PoissonGrid grid{9, 7};
    const std::vector<float> rhs = CompatibleRhs(grid, 11);
    std::vector<float> x(grid.Count(), 0.0f);
    BiCGWorkspace work;
    const int passes = SolveBiCG(grid, rhs.data(), x.data(), 1e-5f, 200, work);
    EXPECT_LT(passes, 200);
    EXPECT_LT(RelativeResidual(x, rhs, grid), 1e-5);

    const std::vector<float> zero(grid.Count(), 0.0f);
    std::vector<float> kept(grid.Count(), 3.0f);
    EXPECT_EQ(SolveBiCG(grid, zero.data(), kept.data(), 1e-3f, 20, work), 0);
    EXPECT_EQ(kept, std::vector<float>(grid.Count(), 3.0f));
}

// Threads split the rows into blocks whose edge rows wait for their neighbours; a short, wide
// grid on many threads gives blocks of one or two rows.
TEST(PoissonSolverTest, SolutionDoesNotDependOnThreadCount)
{
    struct Case {
        PoissonGrid grid;
        int threads;
    };
    for (const Case c : {Case{{400, 340}, 0}, Case{{9000, 17}, 12}}) {
        const std::vector<float> rhs = CompatibleRhs(c.grid, 5);
        std::vector<float> single(c.grid.Count());
        std::vector<float> many(c.grid.Count());
        SetWorkerThreadCount(1);
        SolvePoissonMultigrid(rhs.data(), single.data(), c.grid);
        SetWorkerThreadCount(c.threads);
        SolvePoissonMultigrid(rhs.data(), many.data(), c.grid);
        SetWorkerThreadCount(0);
        EXPECT_EQ(single, many) << c.grid.width << "x" << c.grid.height;
    }
}

}  // namespace
