#pragma once
// White balance by colour temperature: 35 temperatures with per-channel gains (the largest
// gain of a row is 1.0), and the lookup tables that apply a row in linear light.

#include <array>
#include <cstdint>

struct KelvinRow {
    int kelvin;
    double gainR;
    double gainG;
    double gainB;
};

inline constexpr int kKelvinRowCount = 35;
extern const KelvinRow KelvinTable[kKelvinRowCount];

// The breakpoints are kept as the program has always used them (not 0.0031308 / 0.04045).
float SrgbEncode(float x);
float SrgbDecode(float x);
// Entry i of a channel table: i/255 decoded, scaled by the gain, re-encoded, times 256.
int KelvinLutValue(int i, float gain);

// The three channel tables of one table row, built lazily and kept until another row is asked for.
class CKelvinLut {
public:
    CKelvinLut();
    // Fills the tables for a row of 0..34; another row builds nothing.
    void Build(int row);
    // Rebuilds when the row changed, then maps one pixel (values 0..255); rows outside
    // 0..34 leave it unchanged.
    void Apply(float* r, float* g, float* b, int row);
    // Builds the row's tables now, so that Apply can then run from several threads.
    void Prepare(int row);
    int GetRow() const { return m_nKelvinLutRow; }

    std::array<std::uint8_t, 256> m_kelvinLutR;
    std::array<std::uint8_t, 256> m_kelvinLutG;
    std::array<std::uint8_t, 256> m_kelvinLutB;

private:
    int m_nKelvinLutRow = -1;
};
