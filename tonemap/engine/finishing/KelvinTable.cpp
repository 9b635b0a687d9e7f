/*
 * White balance by colour temperature. Each table row holds one temperature's channel gains. Build
 * turns a row into three 256-entry byte tables: decode to linear with SrgbDecode, scale by the
 * gain, and re-encode with SrgbEncode. Prepare rebuilds only when the row number changes, and
 * Apply maps one pixel through the current tables. Only Prepare and Build write to the object.
 */
#include "tonemap/engine/finishing/KelvinTable.h"

#include <cmath>

// Rows run in rising temperature; the pickers address row i as item i + 1.
const KelvinRow KelvinTable[kKelvinRowCount] = {
    {3200, 1.0, 0.497, 0.1879},    {3500, 1.0, 0.5515, 0.252},    {4000, 1.0, 0.6354, 0.3684},
    {4300, 1.0, 0.6817, 0.4419},   {4600, 1.0, 0.7253, 0.517},    {4800, 1.0, 0.7528, 0.5675},
    {5000, 1.0, 0.7792, 0.618},    {5200, 1.0, 0.8044, 0.6685},   {5300, 1.0, 0.8167, 0.6937},
    {5400, 1.0, 0.8286, 0.7187},   {5500, 1.0, 0.8403, 0.7437},   {5600, 1.0, 0.8518, 0.7686},
    {5700, 1.0, 0.863, 0.7933},    {5800, 1.0, 0.874, 0.8179},    {5900, 1.0, 0.8847, 0.8424},
    {6000, 1.0, 0.8952, 0.8666},   {6100, 1.0, 0.9055, 0.8907},   {6200, 1.0, 0.9156, 0.9147},
    {6300, 1.0, 0.9254, 0.9384},   {6400, 1.0, 0.9351, 0.9619},   {6500, 1.0, 0.9445, 0.9853},
    {6600, 0.9917, 0.9458, 1.0},   {6800, 0.9488, 0.9219, 1.0},   {7100, 0.8923, 0.8897, 1.0},
    {7500, 0.8289, 0.8527, 1.0},   {8000, 0.7644, 0.8139, 1.0},   {8400, 0.7219, 0.7875, 1.0},
    {8800, 0.6856, 0.7645, 1.0},   {9400, 0.6402, 0.7352, 1.0},   {10000, 0.6033, 0.7106, 1.0},
    {11000, 0.5551, 0.6776, 1.0},  {12000, 0.5187, 0.6519, 1.0},  {15000, 0.4493, 0.6007, 1.0},
    {20000, 0.3928, 0.5565, 1.0},  {30000, 0.3471, 0.5188, 1.0},
};

float SrgbEncode(float x)
{
    // 12.92 x 0.00304 = 0.0392768, the decoder's breakpoint, so the two pieces of each function
    // meet at the same point.
    if (x <= 0.00304f)
        return 12.92f * x;
    return 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

float SrgbDecode(float x)
{
    if (x <= 0.0392768f)
        return x / 12.92f;
    return std::pow((x + 0.055f) / 1.055f, 2.4f);
}

int KelvinLutValue(int i, float gain)
{
    const float x = float(double(i) / 255.0);
    // Example: 3200K green gain 0.497, i = 255: linear 0.497 re-encodes to 0.733, times 256 gives
    // 187.7, stored 187.
    const float y = SrgbEncode(SrgbDecode(x) * gain);
    // Factor 256, not 255: with gain 1 entry 255 comes out as 256 and is limited.
    const float scaled = y * 256.0f;
    // Catches NaN as well as negatives; both give 0.
    if (!(scaled > 0.0f))
        return 0;
    const int v = scaled >= 255.0f ? 255 : int(scaled);
    return v;
}

CKelvinLut::CKelvinLut()
{
    // The identity tables stand until a row is built.
    for (int i = 0; i < 256; ++i)
        m_kelvinLutR[i] = m_kelvinLutG[i] = m_kelvinLutB[i] = std::uint8_t(i);
}

void CKelvinLut::Build(int row)
{
    // The tables keep their previous contents.
    if (row < 0 || row >= kKelvinRowCount)
        return;
    const KelvinRow& k = KelvinTable[row];
    for (int i = 0; i < 256; ++i) {
        m_kelvinLutR[i] = std::uint8_t(KelvinLutValue(i, float(k.gainR)));
        m_kelvinLutG[i] = std::uint8_t(KelvinLutValue(i, float(k.gainG)));
        m_kelvinLutB[i] = std::uint8_t(KelvinLutValue(i, float(k.gainB)));
    }
}

void CKelvinLut::Prepare(int row)
{
    if (row != m_nKelvinLutRow) {
        Build(row);
        // The row is recorded even when Build rejected it; Apply checks the range itself, so it
        // never maps through such tables.
        m_nKelvinLutRow = row;
    }
}

namespace {
float MapChannel(float c, const std::array<std::uint8_t, 256>& lut)
{
    int i = 0;
    // NaN and values up to 0 use entry 0, and the rest truncate: 127.9 uses entry 127.
    if (c >= 255.0f)
        i = 255;
    else if (c > 0.0f)
        i = int(c);
    return float(lut[i]);
}
}  // namespace

void CKelvinLut::Apply(float* r, float* g, float* b, int row)
{
    // Once the row is prepared, this call only reads, which is what lets the threads share one
    // table.
    Prepare(row);
    if (row < 0 || row >= kKelvinRowCount)
        return;
    *r = MapChannel(*r, m_kelvinLutR);
    *g = MapChannel(*g, m_kelvinLutG);
    *b = MapChannel(*b, m_kelvinLutB);
}
