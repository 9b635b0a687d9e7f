#pragma once
// The shaded picker's picture without a window: a colour field blended from up to ten corners,
// a surface (sphere or flat) lit from the marker's direction, rendered in 2 x 2 blocks into a
// plain RGB32 buffer (0x00RRGGBB, top row first).

#include <cstdint>
#include <vector>

struct MixerCorner {
    int x;
    int y;
    std::uint32_t color;  // COLORREF, 0x00BBGGRR
};

struct MixerShadingParams {
    bool sphere = true;
    int markerX = 128, markerY = 128;
    int xMin = 0, xMax = 255, yMin = 0, yMax = 255;
    std::uint32_t lightColor = 0x464697;     // RGB(151, 70, 70)
    std::uint32_t specularColor = 0xFFFFFF;  // white
    std::uint32_t baseColor = 0x141110;      // RGB(16, 17, 20)
    double diffuse = 0.6;
    double specular = 0.7;
};

// base plus, for each corner in order, ((max - d_j) / sum) x its channel (floating point,
// truncated after each corner), each channel at most 255; base when there are no corners or
// the distances sum to 0.
std::uint32_t BlendCorners(const std::vector<MixerCorner>& corners, int x, int y, std::uint32_t base);
// The colour field at width x height (COLORREF per pixel); empty without corners.
std::vector<std::uint32_t> BuildColorField(const std::vector<MixerCorner>& corners, int width, int height,
                                           std::uint32_t base);
// The shaded picture into pixels (width x height, opaque 0xFFRRGGBB). field may be empty.
void RenderMixerShading(const MixerShadingParams& params, const std::vector<std::uint32_t>& field, int width,
                        int height, std::uint32_t* pixels);
