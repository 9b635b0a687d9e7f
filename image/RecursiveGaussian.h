#pragma once
// The recursive Gaussian of Young and van Vliet: a third-order causal filter run forward and
// then backward over a line, a fixed cost per sample whatever sigma.
//
// Lines are filtered in groups of Lanes, interleaved sample by sample (buffer[k * Lanes + lane]),
// so that independent lines share vector registers; each lane's arithmetic is the same as if it
// were filtered alone.

#include <cstddef>

class CRecursiveGaussian {
public:
    // sigma = size / 2.
    explicit CRecursiveGaussian(double size);

    // False when size < 0.62: the blur is then skipped.
    bool IsActive() const { return m_active; }

    // Filters Lanes interleaved lines of n samples (n >= 3), forward then backward, in a
    // buffer of n x Lanes doubles. load(k, row) fills row (Lanes doubles) with sample k of every
    // lane just before the forward pass needs it; store(k, row) receives the finished sample k
    // right after the backward pass computes it, so each sample passes through memory once.
    // Always inlined, so that a caller compiled for wider vectors runs it on them.
    template <int Lanes, typename LoadRow, typename StoreRow>
    __attribute__((always_inline)) inline void FilterLanes(double* buffer, int n, LoadRow load, StoreRow store) const;

private:
    // One step is B*x + (b1/b0)*y1 + (b2/b0)*y2 + (b3/b0)*y3, summed in this order.
    bool m_active = false;
    double m_b = 1.0;
    double m_c1 = 0.0;
    double m_c2 = 0.0;
    double m_c3 = 0.0;
};

// The vector helpers are inlined: their calling convention never matters.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
namespace recursive_gaussian_detail {
// Four doubles handled as one value: element-wise IEEE arithmetic, the same as four scalars.
using Vec4 = double __attribute__((vector_size(32)));

inline Vec4 Load(const double* p)
{
    Vec4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(double* p, Vec4 v)
{
    __builtin_memcpy(p, &v, sizeof v);
}
}  // namespace recursive_gaussian_detail

template <int Lanes, typename LoadRow, typename StoreRow>
inline void CRecursiveGaussian::FilterLanes(double* buffer, int n, LoadRow load, StoreRow store) const
{
    using namespace recursive_gaussian_detail;
    static_assert(Lanes % 4 == 0, "lanes come in fours");
    constexpr int kVectors = Lanes / 4;
    const double b = m_b, c1 = m_c1, c2 = m_c2, c3 = m_c3;
    auto step = [=](Vec4 x, Vec4 y1, Vec4 y2, Vec4 y3) { return b * x + c1 * y1 + c2 * y2 + c3 * y3; };
    Vec4 y1[kVectors], y2[kVectors], y3[kVectors];

    // Forward: the first sample starts the recursion, its missing predecessors repeat it.
    load(0, buffer);
    load(1, buffer + Lanes);
    for (int v = 0; v < kVectors; ++v) {
        const Vec4 x0 = Load(buffer + 4 * v);
        const Vec4 w1 = step(Load(buffer + Lanes + 4 * v), x0, x0, x0);
        Store(buffer + Lanes + 4 * v, w1);
        y3[v] = x0;
        y2[v] = x0;
        y1[v] = w1;
    }
    for (int k = 2; k < n; ++k) {
        double* row = buffer + std::size_t(k) * Lanes;
        load(k, row);
        for (int v = 0; v < kVectors; ++v) {
            const Vec4 w = step(Load(row + 4 * v), y1[v], y2[v], y3[v]);
            Store(row + 4 * v, w);
            y3[v] = y2[v];
            y2[v] = y1[v];
            y1[v] = w;
        }
    }
    // Backward over the forward results, starting from the last one.
    double* last = buffer + std::size_t(n - 1) * Lanes;
    double* before = buffer + std::size_t(n - 2) * Lanes;
    store(n - 1, last);
    for (int v = 0; v < kVectors; ++v) {
        const Vec4 o0 = Load(last + 4 * v);
        const Vec4 o1 = step(Load(before + 4 * v), o0, o0, o0);
        Store(before + 4 * v, o1);
        y3[v] = o0;
        y2[v] = o0;
        y1[v] = o1;
    }
    store(n - 2, before);
    for (int k = n - 3; k >= 0; --k) {
        double* row = buffer + std::size_t(k) * Lanes;
        for (int v = 0; v < kVectors; ++v) {
            const Vec4 o = step(Load(row + 4 * v), y1[v], y2[v], y3[v]);
            Store(row + 4 * v, o);
            y3[v] = y2[v];
            y2[v] = y1[v];
            y1[v] = o;
        }
        store(k, row);
    }
}
#pragma GCC diagnostic pop
