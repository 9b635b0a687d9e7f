#pragma once
// A histogram of real-valued bins over a value range, with the operations of contrast-limited
// adaptive equalisation: add, clip-and-redistribute, cumulative map, lookup and percentiles.
// Bins are kept in double precision so that whole-picture counts stay exact beyond 2^24.

#include <vector>

class CFloatHistogram {
public:
    CFloatHistogram() = default;
    virtual ~CFloatHistogram() = default;

    // n below 1 becomes 1. The bins are not initialised: call Fill before counting.
    void Allocate(int n, float minimum, float maximum);
    void Fill(float value);

    int GetCount() const { return m_count; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    double GetBin(int index) const { return m_bins[index]; }
    const double* GetBins() const { return m_bins.data(); }
    double* GetBins() { return m_bins.data(); }

    // (v - minimum) / (maximum - minimum), 0 when the range is empty.
    float Normalize(float v) const;
    float NormalizeClamped(float v) const;
    double GetTotal() const;

    // Values outside [minimum, maximum] are ignored.
    void Add(float v, float weight);
    // Caps every bin at a limit derived from factor and hands the excess out evenly.
    void ClipAndRedistribute(float factor);
    // This histogram becomes the cumulative distribution of source, scaled onto [a, b].
    // Returns the source's total.
    float MakeCumulativeMap(const CFloatHistogram& source, float a, float b);
    // Reads a cumulative map at v, interpolating between entries.
    float Lookup(float v) const;
    float LowerPercentile(float fraction) const;
    float UpperPercentile(float fraction) const;
    // Mixes the entries with the identity ramp over the range: amount 1 keeps them, 0 gives the ramp.
    void BlendWithIdentity(float amount);

private:
    // The lower edge of the first bin at which the running count reaches target.
    float Percentile(double target) const;

    std::vector<double> m_bins;
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
    int m_count = 0;
};
