#pragma once
// Weight tables of the separable resizers: for every output position along one axis, the
// first source index and a fixed number of fixed-point weights that sum to exactly
// 1 << kKitWeightBits, so a constant picture stays constant. Source indices past the edges
// are folded onto the edge pixel.

#include <cstdint>
#include <vector>

inline constexpr int kKitWeightBits = 14;

struct KitResampleWeights {
    int taps = 0;                      // weights per output position
    std::vector<int> start;            // first source index per output position
    std::vector<std::int32_t> weights; // taps weights per output position
};

// Kernels of the filtered resizers, evaluated at a distance in source pixels.
enum class KitResampleKernel {
    Triangle,    // bilinear, support 1
    CubicSharp,  // cubic convolution a = -1, support 2
    CatmullRom,  // cubic convolution a = -0.5, support 2
    Mitchell,    // B = C = 1/3, support 2
    Lanczos3,    // support 3
};

// widen: when shrinking, stretch the kernel over the output pixel's footprint (antialiased).
// Throws std::bad_alloc when the table cannot be allocated.
KitResampleWeights KitBuildKernelWeights(int srcSize, int dstSize, KitResampleKernel kernel, bool widen);
// Plain mean of the whole source pixels from floor(i * src / dst) up to floor((i + 1) * src / dst).
KitResampleWeights KitBuildBoxWeights(int srcSize, int dstSize);
// Mean over the exact footprint [i * src / dst, (i + 1) * src / dst), edge pixels weighted by coverage.
KitResampleWeights KitBuildAreaWeights(int srcSize, int dstSize);
