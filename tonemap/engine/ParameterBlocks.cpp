/*
 * Holds the fixed field tables of each tone-mapping method and the per-method value blocks built
 * from them. kLayouts fixes both the order of the layouts and the index of each block in m_blocks,
 * and LayoutIndex maps a method to that index. StoreRows and LoadRows move values between a block
 * and the six slider rows through each field's row number, and Field finds a value by its
 * memory-slot key.
 */
#include "tonemap/engine/ParameterBlocks.h"

#include <cstring>

namespace {

constexpr ParameterField kGradientDomainFields[] = {
    {"PLcontrast", 1, 0.12, 0.12},
    {"PLcolor", 2, 1.0, 1.0},
    {"PLgamma", kGammaField, 1.0, 1.0},
};
// The gamma copy has no key, so Field never returns it; StoreRows fills it from the gamma, and
// LoadRows skips it.
constexpr ParameterField kPhotographicFields[] = {
    {"Brighness", 1, 0.35, 0.35},
    {"Saturation", 2, 1.0, 1.0},
    {"Sharpness", 3, 2.5, 2.5},
    {nullptr, kGammaField, 1.6, 1.6},
    {"Vivid", 5, 0.1, 0.1},
};
constexpr ParameterField kAutoAdaptiveFields[] = {
    {"Vivid", 5, 0.4, 0.4},
    {"Radius", 3, 4.5, 4.5},
    {"Strength", 4, 0.38, 0.38},
};
// Only this table has pseudo-HDR defaults that differ from the normal ones, for example Brighness
// 10 instead of 17.
constexpr ParameterField kEyeCatchingFields[] = {
    {"Brighness", 1, 17.0, 10.0},
    {"Saturation", 2, 1.0, 1.0},
    {"Vivid", 5, 0.1, 0.1},
    {"Radius", 3, 4.0, 6.0},
    {"Value", 4, 0.25, 0.6},
    {"Smooth", 6, 0.5, 0.3},
};
constexpr ParameterField kUltraContrastFields[] = {
    {"Mix", 2, 1.0, 1.0},
    {"Brighness", 1, 25.0, 25.0},
    {"Vivid", 5, 0.0, 0.0},
    {"Radius", 3, 5.0, 5.0},
    {"Value", 4, 0.6, 0.6},
    {"Smooth", 6, 0.25, 0.25},
};
constexpr ParameterField kHumanEyeFields[] = {
    {"Brighness", 1, 17.8, 17.8},
    {"Saturation", 2, 1.0, 1.0},
    {"Vivid", 5, 0.0, 0.0},
    {"Radius", 3, 3.14, 3.14},
    {"Strength", 4, 0.41, 0.41},
};
// "Light" is the row that brightens shadows (dodge), "Dark" the one that darkens highlights (burn).
constexpr ParameterField kSmoothCompressorFields[] = {
    {"Middle", 1, -3.6, -3.6},
    {"Dark", 5, 5.0, 5.0},
    {"Light", 2, 3.2, 3.2},
    {"Saturation", 3, 1.0, 1.0},
    {"Radius", 4, 2.5, 2.5},
};

// The entry count must equal kMethodCount, and the entry order sets the position of each block in
// CParameterBlocks.
constexpr ParameterBlockLayout kLayouts[kMethodCount] = {
    {METHOD_GRADIENT_DOMAIN, kGradientDomainFields},
    {METHOD_PHOTOGRAPHIC, kPhotographicFields},
    {METHOD_AUTO_ADAPTIVE, kAutoAdaptiveFields},
    {METHOD_EYE_CATCHING, kEyeCatchingFields},
    {METHOD_ULTRA_CONTRAST, kUltraContrastFields},
    {METHOD_HUMAN_EYE, kHumanEyeFields},
    {METHOD_SMOOTH_COMPRESSOR, kSmoothCompressorFields},
};

// A linear search over the seven entries, for example METHOD_PHOTOGRAPHIC (4) gives 1. -1 marks an
// unknown method, and every caller checks for it before indexing.
int LayoutIndex(int method)
{
    for (int i = 0; i < kMethodCount; ++i)
        if (kLayouts[i].method == method)
            return i;
    return -1;
}

constexpr RowRange kUnused{false, 0.0, 0.0};

}  // namespace

std::span<const ParameterBlockLayout> ParameterBlockLayouts()
{
    return kLayouts;
}

const ParameterBlockLayout* FindParameterBlockLayout(int method)
{
    const int index = LayoutIndex(method);
    return index < 0 ? nullptr : &kLayouts[index];
}

std::array<RowRange, 6> MethodRowRanges(int method)
{
    // r builds a used range; kUnused marks rows the method either lacks or does not limit.
    auto r = [](double lo, double hi) { return RowRange{true, lo, hi}; };
    switch (method) {
    case METHOD_EYE_CATCHING:
        // Index 0 is row 1: Eye Catching keeps Brighness (row 1) within 6..30 and Radius (row 3)
        // within 1..15.
        return {r(6, 30), r(0, 1), r(1, 15), r(0, 1), r(0, 1), r(0, 1)};
    case METHOD_ULTRA_CONTRAST:
        return {r(10, 50), r(0, 1), r(1, 15), r(0, 1), r(0, 1), r(0, 1)};
    case METHOD_SMOOTH_COMPRESSOR:
        return {r(-10, 10), r(0, 10), r(0, 1.7), r(0, 10), r(0, 20), kUnused};
    case METHOD_AUTO_ADAPTIVE:
        // Auto Adaptive fields sit only on rows 3, 4 and 5, so rows 1, 2 and 6 get no range.
        return {kUnused, kUnused, r(1, 15), r(0, 1), r(0, 1), kUnused};
    case METHOD_PHOTOGRAPHIC:
        // Row 4 is unused because the Photographic field in that position holds the gamma rather
        // than a row.
        return {r(0, 1), r(0, 2), r(1, 5), kUnused, r(0, 1), kUnused};
    case METHOD_HUMAN_EYE:
        return {r(10, 28), r(0, 1), r(1, 30), r(0, 1), r(0, 1), kUnused};
    case METHOD_GRADIENT_DOMAIN:
        return {r(0, 1), r(0, 3), kUnused, kUnused, kUnused, kUnused};
    default:
        return {kUnused, kUnused, kUnused, kUnused, kUnused, kUnused};
    }
}

CParameterBlocks::CParameterBlocks()
{
    // Every block starts at its normal, not pseudo-HDR, defaults.
    SetMethodDefaults(kAllMethods, false);
}

void CParameterBlocks::SetMethodDefaults(int method, bool pseudoHdr)
{
    for (int i = 0; i < kMethodCount; ++i) {
        const ParameterBlockLayout& layout = kLayouts[i];
        if (method != kAllMethods && method != layout.method)
            continue;
        const bool pseudo = pseudoHdr && layout.method == METHOD_EYE_CATCHING;
        // Only the method's own fields are written; the trailing values of a block with fewer than
        // six fields keep what they held.
        for (std::size_t f = 0; f < layout.fields.size(); ++f)
            m_blocks[i].values[f] = pseudo ? layout.fields[f].pseudoHdrDefault : layout.fields[f].defaultValue;
    }
}

void CParameterBlocks::StoreRows(int method, const double rows[6], double gamma)
{
    const int index = LayoutIndex(method);
    if (index < 0)
        return;
    const ParameterBlockLayout& layout = kLayouts[index];
    for (std::size_t f = 0; f < layout.fields.size(); ++f) {
        const int row = layout.fields[f].row;
        // Row numbers are 1-based, so row 3 reads rows[2].
        m_blocks[index].values[f] = row == kGammaField ? gamma : rows[row - 1];
    }
}

void CParameterBlocks::LoadRows(int method, double rows[6]) const
{
    const int index = LayoutIndex(method);
    if (index < 0)
        return;
    const ParameterBlockLayout& layout = kLayouts[index];
    for (std::size_t f = 0; f < layout.fields.size(); ++f) {
        const int row = layout.fields[f].row;
        // There is no gamma output, so a gamma field is never loaded.
        if (row != kGammaField)
            rows[row - 1] = m_blocks[index].values[f];
    }
}

ParameterBlock* CParameterBlocks::Find(int method)
{
    const int index = LayoutIndex(method);
    return index < 0 ? nullptr : &m_blocks[index];
}

const ParameterBlock* CParameterBlocks::Find(int method) const
{
    const int index = LayoutIndex(method);
    return index < 0 ? nullptr : &m_blocks[index];
}

double* CParameterBlocks::Field(int method, const char* key)
{
    const int index = LayoutIndex(method);
    if (index < 0 || !key)
        return nullptr;
    const ParameterBlockLayout& layout = kLayouts[index];
    for (std::size_t f = 0; f < layout.fields.size(); ++f)
        if (layout.fields[f].key && std::strcmp(layout.fields[f].key, key) == 0)
            return &m_blocks[index].values[f];
    return nullptr;
}
