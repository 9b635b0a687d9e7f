#pragma once
// The recursive Gaussian of Young and van Vliet: a third-order causal filter run forward and
// then backward over a line, a fixed cost per sample whatever sigma.
//
// Lines are filtered in groups of Lanes, interleaved sample by sample (buffer[k * Lanes + lane]),
// so that independent lines share vector registers; each lane's arithmetic is the same as if it
// were filtered alone.

class CRecursiveGaussian {
public:
    // sigma = size / 2.
    explicit CRecursiveGaussian(double size);

    // False when size < 0.62: the blur is then skipped.
    bool IsActive() const { return m_active; }

    // Filters Lanes interleaved lines of n samples (n >= 3) in place, forward then backward.
    template <int Lanes>
    void FilterLanes(double* buffer, int n) const;

private:
    // B*x + (b1/b0)*y1 + (b2/b0)*y2 + (b3/b0)*y3, in this order.
    double Step(double x, double y1, double y2, double y3) const
    {
        return m_b * x + m_c1 * y1 + m_c2 * y2 + m_c3 * y3;
    }

    bool m_active = false;
    double m_b = 1.0;
    double m_c1 = 0.0;
    double m_c2 = 0.0;
    double m_c3 = 0.0;
};

template <int Lanes>
void CRecursiveGaussian::FilterLanes(double* buffer, int n) const
{
    double y1[Lanes], y2[Lanes], y3[Lanes];
    // Forward: the first sample starts the recursion, its missing predecessors repeat it.
    for (int l = 0; l < Lanes; ++l) {
        y3[l] = y2[l] = buffer[l];
        y1[l] = buffer[Lanes + l] = Step(buffer[Lanes + l], buffer[l], buffer[l], buffer[l]);
    }
    for (int k = 2; k < n; ++k) {
        double* row = buffer + k * Lanes;
        for (int l = 0; l < Lanes; ++l) {
            const double w = Step(row[l], y1[l], y2[l], y3[l]);
            row[l] = w;
            y3[l] = y2[l];
            y2[l] = y1[l];
            y1[l] = w;
        }
    }
    // Backward over the forward results, starting from the last one.
    double* last = buffer + (n - 1) * Lanes;
    double* before = buffer + (n - 2) * Lanes;
    for (int l = 0; l < Lanes; ++l) {
        y3[l] = y2[l] = last[l];
        y1[l] = before[l] = Step(before[l], last[l], last[l], last[l]);
    }
    for (int k = n - 3; k >= 0; --k) {
        double* row = buffer + k * Lanes;
        for (int l = 0; l < Lanes; ++l) {
            const double o = Step(row[l], y1[l], y2[l], y3[l]);
            row[l] = o;
            y3[l] = y2[l];
            y2[l] = y1[l];
            y1[l] = o;
        }
    }
}
