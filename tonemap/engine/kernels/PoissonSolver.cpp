#include "tonemap/engine/kernels/PoissonSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/kernels/LargeAllocation.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

constexpr float kRelaxTolerance = 0.001f;
constexpr int kRelaxIterationLimit = 20;
constexpr int kCyclesPerLevel = 2;
// Below this many cells a grid is cheaper on one thread than on a team.
constexpr std::size_t kParallelCells = std::size_t(1) << 17;

float* Row(float* plane, const PoissonGrid& grid, int y)
{
    return plane + std::size_t(y) * std::size_t(grid.width);
}

const float* Row(const float* plane, const PoissonGrid& grid, int y)
{
    return plane + std::size_t(y) * std::size_t(grid.width);
}

// Laplacian of one row; up and down are the row itself at the top and bottom border.
void LaplacianRow(const float* up, const float* cur, const float* down, float* out, int width)
{
    if (width == 1) {
        out[0] = cur[0] + cur[0] + down[0] + up[0] - 4.0f * cur[0];
        return;
    }
    out[0] = cur[1] + cur[0] + down[0] + up[0] - 4.0f * cur[0];
#pragma omp simd
    for (int x = 1; x < width - 1; ++x)
        out[x] = cur[x + 1] + cur[x - 1] + down[x] + up[x] - 4.0f * cur[x];
    out[width - 1] = cur[width - 1] + cur[width - 2] + down[width - 1] + up[width - 1] - 4.0f * cur[width - 1];
}

// The stencil's three source rows for row y, reflected at the borders.
struct StencilRows {
    const float* up;
    const float* cur;
    const float* down;
};

StencilRows RowsAround(const float* plane, const PoissonGrid& grid, int y)
{
    const float* cur = Row(plane, grid, y);
    return {y > 0 ? cur - grid.width : cur, cur, y + 1 < grid.height ? cur + grid.width : cur};
}

// Dot product of one row in double. The vector lanes fix the order of the additions at
// compile time, so a row's sum never depends on the thread that forms it.
double DotRow(const float* a, const float* b, int n)
{
    double sum = 0.0;
#pragma omp simd reduction(+ : sum)
    for (int i = 0; i < n; ++i)
        sum += double(a[i]) * double(b[i]);
    return sum;
}

double SumInRowOrder(const double* rowSums, int rows, int stride, int index)
{
    double total = 0.0;
    for (int y = 0; y < rows; ++y)
        total += rowSums[std::size_t(y) * stride + index];
    return total;
}

bool Parallel(const PoissonGrid& grid)
{
    return grid.Count() >= kParallelCells;
}

PoissonGrid HalfGrid(const PoissonGrid& grid)
{
    return {grid.width / 2, grid.height / 2};
}

// The coarse cells a fine cell interpolates along one axis: the tent weight 1 - |s - c| is
// positive for at most two cells; the weights are normalised (a border cell may have one).
struct AxisTap {
    int index[2] = {0, 0};
    float weight[2] = {0.0f, 0.0f};
};

std::vector<AxisTap> TentTaps(int coarseSize, int fineSize)
{
    std::vector<AxisTap> taps(static_cast<std::size_t>(fineSize));
    const float d = float(coarseSize) / float(fineSize);
    for (int x = 0; x < fineSize; ++x) {
        const float s = -d / 2.0f + float(x) * d;
        const int first = std::max(0, int(std::ceil(s - 1.0f)));
        const int last = std::min(coarseSize - 1, int(std::floor(s + 1.0f)));
        AxisTap& tap = taps[std::size_t(x)];
        int k = 0;
        float sum = 0.0f;
        for (int c = first; c <= last && k < 2; ++c) {
            const float w = 1.0f - std::fabs(s - float(c));
            if (w > 0.0f) {
                tap.index[k] = c;
                tap.weight[k] = w;
                sum += w;
                ++k;
            }
        }
        if (k == 1)
            tap.index[1] = tap.index[0];
        tap.weight[0] /= sum;
        tap.weight[1] /= sum;
    }
    return taps;
}

// Range of fine cells (first, last) that each coarse cell averages along one axis.
std::vector<std::pair<int, int>> BoxRanges(int fineSize, int coarseSize)
{
    std::vector<std::pair<int, int>> ranges(static_cast<std::size_t>(coarseSize));
    const float d = float(fineSize) / float(coarseSize);
    for (int x = 0; x < coarseSize; ++x) {
        const float centre = d / 2.0f - 0.5f + float(x) * d;
        ranges[std::size_t(x)] = {std::max(0, int(std::ceil(centre - d / 2.0f))),
                                  std::min(fineSize - 1, int(std::floor(centre + d / 2.0f)))};
    }
    return ranges;
}

// The grid Laplacian carries the squared cell size: on a grid of twice the spacing the same
// field has a Laplacian four times as large, so a restricted right-hand side is scaled by 4.
void ScaleForCoarseGrid(float* rhs, const PoissonGrid& grid)
{
    ParallelForWithPulseKeepingRows(0, grid.height, std::size_t(grid.width), [&](int y) {
        float* row = Row(rhs, grid, y);
        for (int x = 0; x < grid.width; ++x)
            row[x] *= 4.0f;
    }, Parallel(grid));
}

void Fill(float* plane, const PoissonGrid& grid, float value)
{
    std::fill(plane, plane + grid.Count(), value);
}

// The vectors of one smoothing pass's first half: x += ak p and r = old r - ak Ap, then
// Ar = Laplacian(r) with the dot products r.r and r.Ar of every row.
struct UpdatePass {
    float* x;
    float* r;
    const float* oldR;
    const float* p;
    const float* ap;
    float* ar;
    double* rowSums;  // per row: r.r, r.Ar
    float ak;
};

void UpdateRow(const UpdatePass& pass, const PoissonGrid& grid, int y)
{
    float* xRow = Row(pass.x, grid, y);
    float* rRow = Row(pass.r, grid, y);
    const float* oldRRow = Row(pass.oldR, grid, y);
    const float* pRow = Row(pass.p, grid, y);
    const float* apRow = Row(pass.ap, grid, y);
    const float ak = pass.ak;
#pragma omp simd
    for (int i = 0; i < grid.width; ++i) {
        xRow[i] += ak * pRow[i];
        rRow[i] = oldRRow[i] - ak * apRow[i];
    }
    pass.rowSums[2 * y] = DotRow(rRow, rRow, grid.width);
}

void LaplacianOfResidualRow(const UpdatePass& pass, const PoissonGrid& grid, int y)
{
    const StencilRows rows = RowsAround(pass.r, grid, y);
    float* arRow = Row(pass.ar, grid, y);
    LaplacianRow(rows.up, rows.cur, rows.down, arRow, grid.width);
    pass.rowSums[2 * y + 1] = DotRow(rows.cur, arRow, grid.width);
}

// Whether the stencil rows of row y all lie in the block first..last - 1.
bool NeighboursInBlock(int y, int first, int last, int height)
{
    return (y == 0 || y - 1 >= first) && (y + 1 == height || y + 1 < last);
}

// Runs the update over rows first..last - 1 of one thread, forming each row's Laplacian as
// soon as its three rows are new, while they are still in cache. Rows with a neighbour in
// another thread's block are left for after the barrier.
void UpdateBlock(const UpdatePass& pass, const PoissonGrid& grid, int first, int last, bool laplacian)
{
    for (int y = first; y < last; ++y) {
        UpdateRow(pass, grid, y);
        if (laplacian && y - 1 >= first && NeighboursInBlock(y - 1, first, last, grid.height))
            LaplacianOfResidualRow(pass, grid, y - 1);
    }
    if (laplacian && last > first && NeighboursInBlock(last - 1, first, last, grid.height))
        LaplacianOfResidualRow(pass, grid, last - 1);
}

// The update and, when asked, the Laplacian of the new residual in one sweep, band by band:
// each thread takes one contiguous block of the band's rows; a block's edge rows wait for the
// barrier, when their neighbours in the next block are new too, and the band's last row waits
// for the next band. Every row is computed alone from the same values, so the result does not
// depend on the thread count or the bands.
void UpdateAndApplyLaplacian(const UpdatePass& pass, const PoissonGrid& grid, bool laplacian, bool parallel)
{
    const int height = grid.height;
    ForEachPulseBand(0, height, std::size_t(grid.width), [&](int bandFirst, int bandEnd) {
        // Whether row y's lower neighbour is new once this band is.
        const auto ready = [&](int y) { return y + 1 < bandEnd || y + 1 == height; };
#pragma omp parallel if (parallel)
        {
            int threads = 1;
            int thread = 0;
#ifdef _OPENMP
            threads = omp_get_num_threads();
            thread = omp_get_thread_num();
#endif
            const int rows = bandEnd - bandFirst;
            const int first = bandFirst + int(std::int64_t(rows) * thread / threads);
            const int last = bandFirst + int(std::int64_t(rows) * (thread + 1) / threads);
            UpdateBlock(pass, grid, first, last, laplacian);
            if (laplacian) {
#pragma omp barrier
                if (last > first && !NeighboursInBlock(first, first, last, height) && ready(first))
                    LaplacianOfResidualRow(pass, grid, first);
                if (last - 1 > first && !NeighboursInBlock(last - 1, first, last, height) && ready(last - 1))
                    LaplacianOfResidualRow(pass, grid, last - 1);
            }
        }
        if (laplacian && bandFirst > 0)
            LaplacianOfResidualRow(pass, grid, bandFirst - 1);
    });
}

}  // namespace

void BiCGWorkspace::Reserve(const PoissonGrid& grid)
{
    const std::size_t n = grid.Count();
    for (FloatPlane* v : {&r, &ar, &p, &ap})
        if (v->Count() < n)
            AllocateLargePlane(*v, grid.width, grid.height);
    if (rowSums.size() < 2 * std::size_t(grid.height))
        rowSums.resize(2 * std::size_t(grid.height));
}

int PoissonLevelCount(const PoissonGrid& grid)
{
    int levels = 0;
    for (int side = std::min(grid.width, grid.height); side >= 16; side /= 2)
        ++levels;
    return levels;
}

void MultiplyLaplacian(const float* x, float* result, const PoissonGrid& grid)
{
    ParallelForWithPulseKeepingRows(0, grid.height, std::size_t(grid.width), [&](int y) {
        const StencilRows rows = RowsAround(x, grid, y);
        LaplacianRow(rows.up, rows.cur, rows.down, Row(result, grid, y), grid.width);
    }, Parallel(grid));
}

void ComputeResidual(float* defect, const float* u, const float* rhs, const PoissonGrid& grid)
{
    ParallelForWithPulseKeepingRows(0, grid.height, std::size_t(grid.width), [&](int y) {
        const StencilRows rows = RowsAround(u, grid, y);
        float* out = Row(defect, grid, y);
        LaplacianRow(rows.up, rows.cur, rows.down, out, grid.width);
        const float* f = Row(rhs, grid, y);
#pragma omp simd
        for (int x = 0; x < grid.width; ++x)
            out[x] = f[x] - out[x];
    }, Parallel(grid));
}

double VectorNorm(const float* x, const PoissonGrid& grid)
{
    std::vector<double> rowSums(static_cast<std::size_t>(std::max(grid.height, 0)));
    ParallelForWithPulseKeepingRows(0, grid.height, std::size_t(grid.width), [&](int y) {
        const float* row = Row(x, grid, y);
        rowSums[std::size_t(y)] = DotRow(row, row, grid.width);
    }, Parallel(grid));
    return std::sqrt(SumInRowOrder(rowSums.data(), grid.height, 1, 0));
}

// With A symmetric and the preconditioner a scalar, the minimum-residual variant's shadow
// vectors are A r and A p: they are kept as such, so a pass needs one Laplacian instead of
// two. The scalar preconditioner cancels out of every update (ak and the p-scale change
// together), so the iterates are those of the two-sided form.
int SolveBiCG(const PoissonGrid& grid, const float* b, float* x, float tolerance, int iterationLimit,
              BiCGWorkspace& work)
{
    const double bnorm = VectorNorm(b, grid);
    if (!(bnorm > 0.0))  // the exact solution of a zero right-hand side is a constant: keep x
        return 0;
    work.Reserve(grid);
    // The roles of the four vectors change on the first pass (see below).
    float* r = work.r.data.get();
    float* ar = work.ar.data.get();
    float* p = work.p.data.get();
    float* ap = work.ap.data.get();
    double* rowSums = work.rowSums.data();
    const int width = grid.width;
    const int height = grid.height;
    const bool parallel = Parallel(grid);

    // p = r and Ap = Ar at the start: the first pass reads r and Ar in their place and writes
    // the new r and Ar into the spare vectors, so nothing is copied.
    ComputeResidual(r, x, b, grid);
    ParallelForWithPulseKeepingRows(0, height, std::size_t(width), [&](int y) {
        const StencilRows rows = RowsAround(r, grid, y);
        float* arRow = Row(ar, grid, y);
        LaplacianRow(rows.up, rows.cur, rows.down, arRow, width);
        rowSums[2 * y] = DotRow(rows.cur, arRow, width);
        rowSums[2 * y + 1] = DotRow(arRow, arRow, width);
    }, parallel);
    double rDotAr = SumInRowOrder(rowSums, height, 2, 0);
    double apDotAp = SumInRowOrder(rowSums, height, 2, 1);
    std::swap(r, p);
    std::swap(ar, ap);
    ProgressPulse();

    int pass = 0;
    while (pass <= iterationLimit) {
        ++pass;
        if (!(apDotAp > 0.0) || !std::isfinite(rDotAr))  // breakdown: keep what was reached
            break;
        const float ak = float(rDotAr / apDotAp);
        // On the first pass r still holds the old residual (= p), on later ones its own. The
        // last allowed pass needs no Laplacian of its residual.
        const UpdatePass update{x, r, pass == 1 ? p : r, p, ap, ar, rowSums, ak};
        UpdateAndApplyLaplacian(update, grid, pass <= iterationLimit, parallel);
        ProgressPulse();
        const double error = std::sqrt(SumInRowOrder(rowSums, height, 2, 0)) / bnorm;
        if (error <= tolerance || pass > iterationLimit)
            break;
        const double nextRDotAr = SumInRowOrder(rowSums, height, 2, 1);
        if (rDotAr == 0.0)
            break;
        const float beta = float(nextRDotAr / rDotAr);
        rDotAr = nextRDotAr;
        ParallelForWithPulseKeepingRows(0, height, std::size_t(width), [&](int y) {
            float* pRow = Row(p, grid, y);
            float* apRow = Row(ap, grid, y);
            const float* rRow = Row(r, grid, y);
            const float* arRow = Row(ar, grid, y);
#pragma omp simd
            for (int i = 0; i < width; ++i) {
                pRow[i] = rRow[i] + beta * pRow[i];
                apRow[i] = arRow[i] + beta * apRow[i];
            }
            rowSums[y] = DotRow(apRow, apRow, width);
        }, parallel);
        apDotAp = SumInRowOrder(rowSums, height, 1, 0);
        ProgressPulse();
    }
    return pass;
}

void RelaxPoisson(float* u, const float* rhs, const PoissonGrid& grid, BiCGWorkspace& work)
{
    SolveBiCG(grid, rhs, u, kRelaxTolerance, kRelaxIterationLimit, work);
}

void RestrictPlane(const float* fine, const PoissonGrid& fineGrid, float* coarse, const PoissonGrid& coarseGrid)
{
    if (fineGrid.width == 2 * coarseGrid.width && fineGrid.height == 2 * coarseGrid.height) {
        // Exact halving: every coarse cell is the mean of one 2 x 2 block (the same sums as below).
        ParallelForWithPulseKeepingRows(0, coarseGrid.height, std::size_t(fineGrid.width) * 2, [&](int y) {
            const float* top = Row(fine, fineGrid, 2 * y);
            const float* bottom = Row(fine, fineGrid, 2 * y + 1);
            float* out = Row(coarse, coarseGrid, y);
            for (int x = 0; x < coarseGrid.width; ++x)
                out[x] = (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1]) / 4.0f;
        }, Parallel(fineGrid));
        return;
    }
    const std::vector<std::pair<int, int>> columns = BoxRanges(fineGrid.width, coarseGrid.width);
    const std::vector<std::pair<int, int>> rows = BoxRanges(fineGrid.height, coarseGrid.height);
    ParallelForWithPulseKeepingRows(0, coarseGrid.height, std::size_t(fineGrid.width) * 2, [&](int y) {
        const auto [firstRow, lastRow] = rows[std::size_t(y)];
        float* out = Row(coarse, coarseGrid, y);
        for (int x = 0; x < coarseGrid.width; ++x) {
            const auto [firstColumn, lastColumn] = columns[std::size_t(x)];
            float sum = 0.0f;
            for (int fy = firstRow; fy <= lastRow; ++fy) {
                const float* in = Row(fine, fineGrid, fy);
                for (int fx = firstColumn; fx <= lastColumn; ++fx)
                    sum += in[fx];
            }
            out[x] = sum / float((lastRow - firstRow + 1) * (lastColumn - firstColumn + 1));
        }
    }, Parallel(fineGrid));
}

void ProlongatePlane(const float* coarse, const PoissonGrid& coarseGrid, float* fine, const PoissonGrid& fineGrid,
                     bool accumulate)
{
    const std::vector<AxisTap> columns = TentTaps(coarseGrid.width, fineGrid.width);
    const std::vector<AxisTap> rows = TentTaps(coarseGrid.height, fineGrid.height);
    // Separable: blend the two coarse rows, then the two columns of the blended row.
    ForEachPulseBand(0, fineGrid.height, std::size_t(fineGrid.width), [&](int firstRow, int endRow) {
#pragma omp parallel if (Parallel(fineGrid))
        {
            std::vector<float> blended(static_cast<std::size_t>(coarseGrid.width));
#pragma omp for schedule(static)
            for (int y = firstRow; y < endRow; ++y) {
                const AxisTap& rowTap = rows[std::size_t(y)];
                const float* in0 = Row(coarse, coarseGrid, rowTap.index[0]);
                const float* in1 = Row(coarse, coarseGrid, rowTap.index[1]);
#pragma omp simd
                for (int c = 0; c < coarseGrid.width; ++c)
                    blended[std::size_t(c)] = rowTap.weight[0] * in0[c] + rowTap.weight[1] * in1[c];
                float* out = Row(fine, fineGrid, y);
                for (int x = 0; x < fineGrid.width; ++x) {
                    const AxisTap& tap = columns[std::size_t(x)];
                    const float value = tap.weight[0] * blended[std::size_t(tap.index[0])] +
                                        tap.weight[1] * blended[std::size_t(tap.index[1])];
                    out[x] = accumulate ? out[x] + value : value;
                }
            }
        }
    });
}

void SolvePoissonMultigrid(const float* divergence, float* u, const PoissonGrid& grid)
{
    const int levels = PoissonLevelCount(grid);
    if (levels == 0) {  // too small for a coarse grid: the flat solution
        Fill(u, grid, 0.0f);
        return;
    }

    // Level 0 is the caller's grid (u is first written by the last prolongation); each
    // coarser level keeps its solution and right-hand side.
    // A coarse right-hand side is first the restricted input, and serves as the restricted
    // defect of the V-cycles once the full multigrid has moved to finer levels.
    std::vector<PoissonGrid> grids{grid};
    for (int k = 1; k <= levels; ++k)
        grids.push_back(HalfGrid(grids.back()));
    // Uninitialised: each plane is written (restricted, prolongated or cleared) before it is read.
    std::vector<FloatPlane> coarseU(std::size_t(levels) + 1);
    std::vector<FloatPlane> coarseRhs(std::size_t(levels) + 1);
    for (int k = 1; k <= levels; ++k) {
        AllocateLargePlane(coarseU[std::size_t(k)], grids[std::size_t(k)].width, grids[std::size_t(k)].height);
        AllocateLargePlane(coarseRhs[std::size_t(k)], grids[std::size_t(k)].width, grids[std::size_t(k)].height);
    }
    Fill(coarseU[std::size_t(levels)].data.get(), grids[std::size_t(levels)], 0.0f);
    auto solution = [&](int k) { return k == 0 ? u : coarseU[std::size_t(k)].data.get(); };
    auto coarseRhsOf = [&](int k) { return coarseRhs[std::size_t(k)].data.get(); };
    auto rhs = [&](int k) -> const float* { return k == 0 ? divergence : coarseRhsOf(k); };
    for (int k = 0; k < levels; ++k) {
        RestrictPlane(rhs(k), grids[std::size_t(k)], coarseRhsOf(k + 1), grids[std::size_t(k) + 1]);
        ScaleForCoarseGrid(coarseRhsOf(k + 1), grids[std::size_t(k) + 1]);
        ProgressPulse();
    }

    BiCGWorkspace work;
    work.Reserve(grid);
    float* defect = work.ar.data.get();  // free between smoothings
    for (int k = levels - 1; k >= 0; --k) {
        ProlongatePlane(solution(k + 1), grids[std::size_t(k) + 1], solution(k), grids[std::size_t(k)]);
        ProgressPulse();
        for (int cycle = 0; cycle < kCyclesPerLevel; ++cycle) {
            for (int j = k; j < levels; ++j) {
                const PoissonGrid& g = grids[std::size_t(j)];
                if (j != k)
                    Fill(solution(j), g, 0.0f);
                RelaxPoisson(solution(j), rhs(j), g, work);
                ComputeResidual(defect, solution(j), rhs(j), g);
                ProgressPulse();
                RestrictPlane(defect, g, coarseRhsOf(j + 1), grids[std::size_t(j) + 1]);
                ScaleForCoarseGrid(coarseRhsOf(j + 1), grids[std::size_t(j) + 1]);
            }
            Fill(solution(levels), grids[std::size_t(levels)], 0.0f);
            for (int j = levels - 1; j >= k; --j) {
                const PoissonGrid& g = grids[std::size_t(j)];
                ProlongatePlane(solution(j + 1), grids[std::size_t(j) + 1], solution(j), g, true);
                ProgressPulse();
                RelaxPoisson(solution(j), rhs(j), g, work);
            }
        }
    }
}

void SolvePoissonMultigrid(const FloatPlane& divergence, FloatPlane& u)
{
    if (!u.data || u.width != divergence.width || u.height != divergence.height)
        AllocateLargePlane(u, divergence.width, divergence.height);
    if (u.Count() > 0)
        SolvePoissonMultigrid(divergence.data.get(), u.data.get(), PoissonGrid{divergence.width, divergence.height});
}
