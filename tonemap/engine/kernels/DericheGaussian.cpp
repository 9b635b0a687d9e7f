/*
 * Blurs interleaved lines with a recursive Gaussian that runs as a forward and a backward
 * fourth-order pass, each of whose per-sample cost is fixed. DericheCoefficients turns sigma into
 * one coefficient set, which both passes read. Each pass first fills the samples nearest its
 * starting edge, treating the samples past that edge as copies of the edge sample already in
 * steady state. It then runs the plain recursion over the rest of the line.
 */
#include "tonemap/engine/kernels/DericheGaussian.h"

#include <algorithm>
#include <cmath>
#include <numbers>

DericheCoefficientSet DericheCoefficients(double sigma)
{
    constexpr double a0 = 1.6803, a1 = 3.735, b0 = 1.783, b1 = 1.723;
    constexpr double w0 = 0.6318, w1 = 1.997, c0 = -0.6803, c1 = -0.2598;
    // The Gaussian's peak normalisation: every A and C weight is divided by sigma √(2π), so a
    // wider sigma gives smaller input weights.
    const double s = sigma * std::sqrt(2.0 * std::numbers::pi);
    const double A0 = a0 / s, A1 = a1 / s, C0 = c0 / s, C1 = c1 / s;
    // E(x) = exp(-x / sigma); with sigma 2, E(b0) = exp(-0.8915).
    auto E = [sigma](double x) { return std::exp(-x / sigma); };
    const double cw0 = std::cos(w0 / sigma), sw0 = std::sin(w0 / sigma);
    const double cw1 = std::cos(w1 / sigma), sw1 = std::sin(w1 / sigma);

    DericheCoefficientSet k{};
    k.n[0] = A0 + C0;
    k.n[1] = E(b1) * (C1 * sw1 - (C0 + 2 * A0) * cw1) + E(b0) * (A1 * sw0 - (A0 + 2 * C0) * cw0);
    k.n[2] = 2 * E(b0 + b1) * ((A0 + C0) * cw1 * cw0 - A1 * cw1 * sw0 - C1 * cw0 * sw1) + C0 * E(2 * b0) +
             A0 * E(2 * b1);
    k.n[3] = E(b1 + 2 * b0) * (C1 * sw1 - C0 * cw1) + E(b0 + 2 * b1) * (A1 * sw0 - A0 * cw0);
    k.d[1] = -2 * E(b1) * cw1 - 2 * E(b0) * cw0;
    k.d[2] = 4 * cw1 * cw0 * E(b0 + b1) + E(2 * b1) + E(2 * b0);
    k.d[3] = -2 * cw0 * E(b0 + 2 * b1) - 2 * cw1 * E(b1 + 2 * b0);
    k.d[4] = E(2 * b0 + 2 * b1);
    // The anticausal weights follow from the causal ones; m[4] has no n[4] to start from, so it
    // keeps only the feedback part.
    for (int i = 1; i <= 3; ++i)
        k.m[i] = k.n[i] - k.n[0] * k.d[i];
    k.m[4] = -k.n[0] * k.d[4];

    // On a constant line c, the causal steady state satisfies y = sn c - (sd - 1) y, so y = c sn /
    // sd. The feedback term d_k y is therefore bn[k] c. The anticausal pass gives the same with
    // sm.
    const double sn = k.n[0] + k.n[1] + k.n[2] + k.n[3];
    const double sm = k.m[1] + k.m[2] + k.m[3] + k.m[4];
    const double sd = 1 + k.d[1] + k.d[2] + k.d[3] + k.d[4];
    for (int i = 1; i <= 4; ++i) {
        k.bn[i] = k.d[i] * sn / sd;
        k.bm[i] = k.d[i] * sm / sd;
    }
    return k;
}

double GaussianSigmaForRadius(double radius)
{
    // Solves exp(-(r + 1)² / (2σ²)) = 1/255 for σ; radius 3 gives 4 / √(2 ln 255) ≈ 1.20.
    return (std::fabs(radius) + 1.0) / std::sqrt(2.0 * std::log(255.0));
}

namespace {

// The first samples of the causal pass, where terms reach before the line's start.
template <int C>
void CausalStart(const DericheCoefficientSet& k, const double* x, double* y, int count)
{
    // A line shorter than four samples is done entirely here, and Causal's main loop then never
    // runs.
    const int start = std::min(count, 4);
    for (int i = 0; i < start; ++i)
        for (int c = 0; c < C; ++c) {
            // Samples before the line are copies of the first one.
            const double first = x[c];
            double sum = k.n[0] * x[i * C + c];
            for (int j = 1; j <= 3; ++j)
                sum += i - j >= 0 ? k.n[j] * x[(i - j) * C + c] - k.d[j] * y[(i - j) * C + c]
                                  : (k.n[j] - k.bn[j]) * first;
            // Tap 4 always lies before the start for i < 4, and it has no input weight, so only
            // its steady feedback remains.
            sum -= k.bn[4] * first;
            y[i * C + c] = sum;
        }
}

template <int C>
void Causal(const DericheCoefficientSet& k, const double* x, double* y, int count)
{
    CausalStart<C>(k, x, y, count);
    const double n0 = k.n[0], n1 = k.n[1], n2 = k.n[2], n3 = k.n[3];
    const double d1 = k.d[1], d2 = k.d[2], d3 = k.d[3], d4 = k.d[4];
    // Starting at 4 keeps every xi[c - 3C] and yi[c - 4C] inside the line.
    for (int i = 4; i < count; ++i) {
        const double* xi = x + i * C;
        double* yi = y + i * C;
        // The newest output enters last: the recursion waits on one multiply and one subtract.
        for (int c = 0; c < C; ++c) {
            const double inputs = n0 * xi[c] + n1 * xi[c - C] + n2 * xi[c - 2 * C] + n3 * xi[c - 3 * C];
            yi[c] = inputs - d4 * yi[c - 4 * C] - d3 * yi[c - 3 * C] - d2 * yi[c - 2 * C] - d1 * yi[c - C];
        }
    }
}

// The last samples of the anticausal pass, where terms reach beyond the line's end.
template <int C>
void AnticausalEnd(const DericheCoefficientSet& k, const double* x, double* y, int count)
{
    const int last = count - 1;
    // Covers at most the last four samples and stops at 0 on short lines; with count 2 it visits i
    // = 1, then 0.
    for (int i = last; i >= 0 && i > last - 4; --i)
        for (int c = 0; c < C; ++c) {
            const double end = x[last * C + c];
            // The anticausal pass has no weight on the sample itself, which the causal pass
            // already counts through n0.
            double sum = 0.0;
            for (int j = 1; j <= 4; ++j)
                sum += i + j <= last ? k.m[j] * x[(i + j) * C + c] - k.d[j] * y[(i + j) * C + c]
                                     : (k.m[j] - k.bm[j]) * end;
            y[i * C + c] = sum;
        }
}

template <int C>
void Anticausal(const DericheCoefficientSet& k, const double* x, double* y, int count)
{
    // Must run first, because the main loop reads the four outputs after each sample.
    AnticausalEnd<C>(k, x, y, count);
    const double m1 = k.m[1], m2 = k.m[2], m3 = k.m[3], m4 = k.m[4];
    const double d1 = k.d[1], d2 = k.d[2], d3 = k.d[3], d4 = k.d[4];
    // When count ≤ 4 this loop does not run.
    for (int i = count - 5; i >= 0; --i) {
        const double* xi = x + i * C;
        double* yi = y + i * C;
        for (int c = 0; c < C; ++c) {
            const double inputs = m1 * xi[c + C] + m2 * xi[c + 2 * C] + m3 * xi[c + 3 * C] + m4 * xi[c + 4 * C];
            yi[c] = inputs - d4 * yi[c + 4 * C] - d3 * yi[c + 3 * C] - d2 * yi[c + 2 * C] - d1 * yi[c + C];
        }
    }
}

}  // namespace

// y is written while earlier samples of x are still read, so y must not overlap x.
void DericheCausal(const DericheCoefficientSet& k, const double* x, double* y, int count, int channels)
{
    if (count < 1)
        return;
    // Dispatching to templates makes the channel stride a compile-time constant in the inner
    // loops.
    if (channels == 3)
        Causal<3>(k, x, y, count);
    else if (channels == 1)
        Causal<1>(k, x, y, count);
}

void DericheAnticausal(const DericheCoefficientSet& k, const double* x, double* y, int count, int channels)
{
    if (count < 1)
        return;
    if (channels == 3)
        Anticausal<3>(k, x, y, count);
    else if (channels == 1)
        Anticausal<1>(k, x, y, count);
}
