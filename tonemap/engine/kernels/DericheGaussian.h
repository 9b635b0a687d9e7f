#pragma once
// Deriche's fourth-order recursive approximation of a Gaussian: a causal pass forward and an
// anticausal pass backward over a line, whose sum is the blurred line. The cost per sample does
// not depend on sigma, so wide blurs of large pictures stay cheap.
//
// Lines hold `channels` interleaved values per sample (line[i * channels + c]); channels is
// 1 or 3, other counts leave y as it was.

struct DericheCoefficientSet {
    double n[4];   // causal input weights N0..N3
    double d[5];   // feedback weights D1..D4 (d[0] unused)
    double m[5];   // anticausal input weights M1..M4 (m[0] unused)
    double bn[5];  // D_k * SN / SD: feedback of the causal steady state on a constant line
    double bm[5];  // D_k * SM / SD: the same for the anticausal pass
};

// The coefficients for a Gaussian of this sigma (> 0).
DericheCoefficientSet DericheCoefficients(double sigma);

// The sigma at which the Gaussian falls to 1/255 at distance |radius| + 1.
double GaussianSigmaForRadius(double radius);

// y+ of `count` samples. Samples before the first repeat it, in the filter's steady state.
void DericheCausal(const DericheCoefficientSet& k, const double* x, double* y, int count, int channels);
// y- of `count` samples. Samples after the last repeat it, in the filter's steady state.
void DericheAnticausal(const DericheCoefficientSet& k, const double* x, double* y, int count, int channels);
