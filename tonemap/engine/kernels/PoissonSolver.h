#pragma once
// Multigrid solver of the Poisson equation Laplacian(u) = f on a picture grid, with
// reflecting borders (a neighbour outside the grid counts as the centre value). A full
// multigrid: two V-cycles per level, each level smoothed by a preconditioned biconjugate-
// gradient solve. Planes are row-major floats, top row first.
//
// Every loop splits rows across threads; sums are formed per row and added in row order,
// so the solution is the same for any thread count.

#include <cstddef>
#include <vector>

#include "image/FloatPlane.h"

struct PoissonGrid {
    int width = 0;
    int height = 0;
    std::size_t Count() const { return std::size_t(width) * std::size_t(height); }
};

// Scratch vectors of one biconjugate-gradient solve, reused across calls and levels. They
// are left uninitialised: every solve writes them before reading.
struct BiCGWorkspace {
    FloatPlane r, ar, p, ap;  // residual, its Laplacian, direction, its Laplacian
    std::vector<double> rowSums;
    void Reserve(const PoissonGrid& grid);
};

// Solves Laplacian(u) = divergence into u (grid.Count() floats). Pictures whose smaller side is
// below 16 have no coarse level to work with: u is then 0 everywhere. The solution is
// defined up to a constant. Throws std::bad_alloc when memory runs out.
void SolvePoissonMultigrid(const float* divergence, float* u, const PoissonGrid& grid);
// The same over planes: u is allocated at the divergence's size unless it already has that size.
void SolvePoissonMultigrid(const FloatPlane& divergence, FloatPlane& u);

// Number of coarse levels below the full grid: the smaller side halved while it is 16 or more.
int PoissonLevelCount(const PoissonGrid& grid);

// coarse = box average of the fine cells each coarse cell covers (any size ratio).
void RestrictPlane(const float* fine, const PoissonGrid& fineGrid, float* coarse, const PoissonGrid& coarseGrid);

// fine (+)= tent-weighted interpolation of coarse; accumulate adds instead of overwriting.
void ProlongatePlane(const float* coarse, const PoissonGrid& coarseGrid, float* fine, const PoissonGrid& fineGrid,
                     bool accumulate = false);

// result = Laplacian(x).
void MultiplyLaplacian(const float* x, float* result, const PoissonGrid& grid);

// defect = rhs - Laplacian(u).
void ComputeResidual(float* defect, const float* u, const float* rhs, const PoissonGrid& grid);

// One smoothing of u: SolveBiCG with tolerance 0.001 and at most 21 passes.
void RelaxPoisson(float* u, const float* rhs, const PoissonGrid& grid, BiCGWorkspace& work);

// Minimum-residual preconditioned biconjugate gradient for the grid Laplacian, starting from
// x. Stops when |b - Ax| / |b| <= tolerance, after iterationLimit + 1 passes, or when the
// iteration breaks down (a zero denominator); a zero b leaves x unchanged. Returns the passes made.
int SolveBiCG(const PoissonGrid& grid, const float* b, float* x, float tolerance, int iterationLimit,
              BiCGWorkspace& work);

// Euclidean norm, summed in double per row and then in row order.
double VectorNorm(const float* x, const PoissonGrid& grid);
