#pragma once
// Colour conversions shared by the tone-mapping operators and the colour operations:
// the linear sRGB (D65) <-> CIE XYZ matrices and the HLS-to-RGB conversion on a 0..360 scale.

// Row-major 3x3 matrices applied to column vectors (r, g, b).
extern const float kRgbToXyz[9];
extern const float kXyzToRgb[9];

// out_i = row i of the matrix times (r, g, b); negative outputs become 0.
inline void ApplyColorMatrix(float r, float g, float b, float* out0, float* out1, float* out2, const float matrix[9])
{
    const float x = matrix[0] * r + matrix[1] * g + matrix[2] * b;
    const float y = matrix[3] * r + matrix[4] * g + matrix[5] * b;
    const float z = matrix[6] * r + matrix[7] * g + matrix[8] * b;
    *out0 = x < 0.0f ? 0.0f : x;
    *out1 = y < 0.0f ? 0.0f : y;
    *out2 = z < 0.0f ? 0.0f : z;
}

// Luminance (the Y of kRgbToXyz), clamped at 0 like ApplyColorMatrix.
inline float RgbLuminance(float r, float g, float b)
{
    const float y = kRgbToXyz[3] * r + kRgbToXyz[4] * g + kRgbToXyz[5] * b;
    return y < 0.0f ? 0.0f : y;
}

// One channel of HlsToRgb: lo/hi are the HLS "m1"/"m2" values, h a hue in degrees.
float HlsHueValue(float lo, float hi, float hue);

// Hue in degrees, lightness and saturation on 0..360, to r, g, b on 0..255.
void HlsToRgb(float hue, float lightness, float saturation, float* r, float* g, float* b);
