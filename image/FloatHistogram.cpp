/*
 * A histogram of float values over minimum..maximum in double bins, also reused as a lookup table.
 * MakeCumulativeMap turns a source histogram into a cumulative map with one extra entry, which
 * Lookup reads back with interpolation. ClipAndRedistribute caps bin heights and spreads the
 * clipped excess. The percentile queries walk the bins, and BlendWithIdentity mixes entries with
 * an even ramp.
 */
#include "image/FloatHistogram.h"

#include <algorithm>
#include <cmath>

void CFloatHistogram::Allocate(int n, float minimum, float maximum)
{
    if (n < 1)
        n = 1;
    m_bins.clear();
    m_bins.resize(std::size_t(n));
    m_minimum = minimum;
    m_maximum = maximum;
    m_count = n;
}

void CFloatHistogram::Fill(float value)
{
    std::fill(m_bins.begin(), m_bins.end(), double(value));
}

float CFloatHistogram::Normalize(float v) const
{
    const float range = m_maximum - m_minimum;
    // A zero, negative or NaN range maps every value to 0.
    if (!(range > 0.0f))
        return 0.0f;
    return (v - m_minimum) / range;
}

float CFloatHistogram::NormalizeClamped(float v) const
{
    const float n = Normalize(v);
    if (!(n > 0.0f))
        return 0.0f;
    return n < 1.0f ? n : 1.0f;
}

double CFloatHistogram::GetTotal() const
{
    double total = 0.0;
    for (double bin : m_bins)
        total += bin;
    return total;
}

void CFloatHistogram::Add(float v, float weight)
{
    if (m_count < 1 || !(v >= m_minimum && v <= m_maximum))
        return;
    // With range 0..1 and 256 bins, 0.5 gives 127.5, so bin 127; only 1.0 itself reaches bin 255.
    const float position = Normalize(v) * float(m_count - 1);
    const int index = std::min(int(position), m_count - 1);
    m_bins[std::size_t(index)] += weight;
}

void CFloatHistogram::ClipAndRedistribute(float factor)
{
    if (m_count < 1)
        return;
    // The cap is the mean bin times factor, truncated, with a minimum of 1. Example: total 1000,
    // 10 bins and factor 2 give 200.
    const double limit = std::max(1.0, std::trunc(GetTotal() * factor / m_count));
    double excess = 0.0;
    for (double bin : m_bins)
        if (bin > limit)
            excess += bin - limit;
    const double share = std::trunc(excess / m_count);
    // Bins between upper and limit are raised only to limit and take less than a full share, so
    // their shortfall stays in excess.
    const double upper = std::trunc(limit - share);
    for (double& bin : m_bins) {
        if (bin > limit) {
            bin = limit;
        } else if (bin > upper) {
            excess -= bin - upper;
            bin = limit;
        } else {
            excess -= share;
            bin += share;
        }
    }
    // Hand out the rest one unit at a time, spread over the bins; a fraction below one stays out
    // (counting it down by whole units would never reach zero).
    for (int start = 0; start < m_count && excess >= 1.0; ++start) {
        // The step spreads the remaining units evenly. With 3 units over 12 bins it is 4, so bins
        // start, start+4 and start+8 are tried; full bins push the next pass to the next start.
        const int step = std::max(1, int(m_count / excess));
        for (int i = start; i < m_count && excess >= 1.0; i += step) {
            if (m_bins[std::size_t(i)] < limit) {
                m_bins[std::size_t(i)] += 1.0;
                excess -= 1.0;
            }
        }
    }
}

float CFloatHistogram::MakeCumulativeMap(const CFloatHistogram& source, float a, float b)
{
    // There is one more entry than source bins: entry 0 is 0, and entry i is the sum of the first
    // i bins.
    const int count = source.m_count + 1;
    std::vector<double> entries(static_cast<std::size_t>(count));
    double sum = 0.0;
    for (int i = 1; i < count; ++i) {
        sum += source.m_bins[std::size_t(i - 1)];
        entries[std::size_t(i)] = sum;
    }
    const double total = sum;
    m_minimum = source.m_minimum;
    m_maximum = source.m_maximum;
    m_count = count;
    // An empty or all-zero source maps everything to a and keeps the source range. Otherwise
    // entries rescale to a..b, and a..b also becomes the input range Lookup normalises by.
    if (count <= 1 || !(total > 0.0)) {
        std::fill(entries.begin(), entries.end(), double(a));
    } else {
        for (double& entry : entries)
            entry = a + entry * (double(b) - a) / total;
        m_minimum = a;
        m_maximum = b;
    }
    m_bins = std::move(entries);
    return float(total);
}

float CFloatHistogram::Lookup(float v) const
{
    if (m_count == 0)
        return 0.0f;
    if (m_count == 1)
        return float(m_bins[0]);
    // With 257 entries, a value at the range's middle gives p = 128, and the fractional part of p
    // blends entries k and k+1.
    const float p = NormalizeClamped(v) * float(m_count - 2);
    const int k = std::min(int(p), m_count - 2);
    const double low = m_bins[std::size_t(k)];
    return float(low + (m_bins[std::size_t(k) + 1] - low) * double(p - float(k)));
}

float CFloatHistogram::Percentile(double target) const
{
    double sum = 0.0;
    for (int i = 0; i < m_count; ++i) {
        // The running sum is truncated at each step. The lower edge of the first bin whose sum
        // reaches target is returned: with range 0..1 and 4 bins, bin 2 gives 0.5. If the target
        // is never reached the result is 0.
        sum = std::trunc(sum + m_bins[std::size_t(i)]);
        if (target <= sum)
            return m_minimum + (m_maximum - m_minimum) * float(i) / float(m_count);
    }
    return 0.0f;
}

float CFloatHistogram::LowerPercentile(float fraction) const
{
    return Percentile(std::trunc(double(fraction) * std::trunc(GetTotal())));
}

float CFloatHistogram::UpperPercentile(float fraction) const
{
    return Percentile(std::trunc((1.0 - double(fraction)) * std::trunc(GetTotal())));
}

void CFloatHistogram::BlendWithIdentity(float amount)
{
    if (m_count < 1)
        return;
    const float step = (m_maximum - m_minimum) / float(m_count);
    for (int i = 0; i < m_count; ++i) {
        const float identity = m_minimum + float(i) * step;
        double& entry = m_bins[std::size_t(i)];
        // Amount 0 gives the plain ramp, and amount 1 keeps the entries unchanged.
        entry = identity * (1.0 - amount) + amount * entry;
    }
}
