#pragma once
// Per-method parameter blocks: each tone-mapping method keeps its own values, so that
// switching methods returns to the values last used with it. A field is copied from and to
// one of the six slider rows (or the gamma value); its key is also its memory-slot key.

#include <array>
#include <span>

enum ToneMapMethod : int {
    METHOD_GRADIENT_DOMAIN = -1,
    METHOD_EYE_CATCHING = 0,
    METHOD_ULTRA_CONTRAST = 1,
    METHOD_SMOOTH_COMPRESSOR = 2,
    METHOD_AUTO_ADAPTIVE = 3,
    METHOD_PHOTOGRAPHIC = 4,
    METHOD_HUMAN_EYE = 5,
};

inline constexpr int kMethodCount = 7;
inline constexpr int kAllMethods = -2;  // SetMethodDefaults: every block
inline constexpr int kGammaField = 0;   // ParameterField::row of a field that holds the gamma value

struct ParameterField {
    const char* key;  // memory-slot key; nullptr for the photographic gamma copy, which has none
    int row;          // 1..6, or kGammaField
    double defaultValue;
    double pseudoHdrDefault;
};

struct ParameterBlockLayout {
    int method;
    std::span<const ParameterField> fields;
};

// The blocks in member order (-1, 4, 3, 0, 1, 5, 2), fields in member order.
std::span<const ParameterBlockLayout> ParameterBlockLayouts();
// nullptr for a method outside -1..5.
const ParameterBlockLayout* FindParameterBlockLayout(int method);

// The slider range of one row of a method, in row values (position / scale).
struct RowRange {
    bool used;  // false: the method does not read the row, or keeps whatever range it had
    double minimum;
    double maximum;
};
// Ranges of rows 1..6 (index 0..5) of a method; all unused for a method outside -1..5.
std::array<RowRange, 6> MethodRowRanges(int method);

struct ParameterBlock {
    std::array<double, 6> values{};  // in the layout's field order
};

class CParameterBlocks {
public:
    CParameterBlocks();

    // One method's block to its defaults, or all of them for kAllMethods; Eye Catching
    // takes its pseudo-HDR defaults when pseudoHdr is set. Other values do nothing.
    void SetMethodDefaults(int method, bool pseudoHdr);
    // Copies the rows (rows[0] is row 1) and the gamma into the method's block.
    void StoreRows(int method, const double rows[6], double gamma);
    // Copies the method's block onto the rows it uses; the other rows keep their values.
    void LoadRows(int method, double rows[6]) const;

    // nullptr for a method outside -1..5.
    ParameterBlock* Find(int method);
    const ParameterBlock* Find(int method) const;
    // A field by its key (the first with that key); nullptr when the method has none.
    double* Field(int method, const char* key);

private:
    std::array<ParameterBlock, kMethodCount> m_blocks;
};
