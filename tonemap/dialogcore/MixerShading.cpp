/*
 * Paints a lit colour surface for a picker: a colour field blended from corner colours, lit from a
 * direction that follows the marker, and drawn flat or as a sphere. BuildColorField computes the
 * field once for a size; RenderMixerShading uses it when its size matches and baseColor otherwise.
 * Colours travel with red in the low byte and are written out as opaque 0xAARRGGBB pixels.
 */
#include "tonemap/dialogcore/MixerShading.h"

#include "tonemap/engine/filters/BwMixerWeights.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kHalfRange = 1.745329252f;  // 100 degrees in radians over the whole range
constexpr int kCheckerSide = 10;

int Red(std::uint32_t c) { return int(c & 0xFF); }
int Green(std::uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return int((c >> 16) & 0xFF); }
std::uint32_t Colorref(int r, int g, int b) { return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16; }

// Fixed point with 256 as 1: light 200 at di 128, no specular and base 50 give (25600 + 12800) >>
// 8 = 150, capped at 255.
int Channel(int light, int di, int specular, int si, int base)
{
    return std::min(255, (light * di + specular * si + base * 256) >> 8);
}

// The sixth power of s, cut to 0 once a step drops below 0.01 and capped at 2 per step: 0.5 gives
// 0.015625, while 0.4 falls to 0.004 and gives 0.
float Highlight(float s)
{
    float p = s;
    for (int i = 0; i < 5; ++i) {
        p *= s;
        if (p < 0.01f)
            return 0.0f;
        if (p > 2.0f)
            p = 2.0f;
    }
    return p;
}

std::uint32_t Checker(std::uint32_t c, int x, int y)
{
    // Squares of kCheckerSide pixels; squares whose indices have an even sum are darkened by 5
    // percent, the others are lightened by 5 percent, and the result is clamped to 0..255.
    const bool dark = ((x / kCheckerSide) + (y / kCheckerSide)) % 2 == 0;
    const float f = dark ? 0.95f : 1.05f;
    auto scale = [f](int v) { return std::clamp(int(float(v) * f), 0, 255); };
    return Colorref(scale(Red(c)), scale(Green(c)), scale(Blue(c)));
}

// distances is scratch, kept by the caller so a whole field needs no allocation per pixel.
std::uint32_t BlendCornersInto(const std::vector<MixerCorner>& corners, int x, int y, std::uint32_t base,
                               std::vector<int>& distances)
{
    if (corners.empty())
        return base;
    distances.clear();
    int sum = 0, largest = 0;
    for (const MixerCorner& corner : corners) {
        distances.push_back(CornerDistance(x, y, corner.x, corner.y));
        sum += distances.back();
        largest = std::max(largest, distances.back());
    }
    if (sum == 0)
        return base;
    int r = Red(base), g = Green(base), b = Blue(base);
    for (std::size_t j = 0; j < corners.size(); ++j) {
        // Each corner adds its colour, scaled by how much nearer it is than the farthest corner:
        // distances 10 and 30 give shares 0.5 and 0. Sums above 255 are capped.
        const double share = double(largest - distances[j]) / double(sum);
        r = int(r + share * Red(corners[j].color));
        g = int(g + share * Green(corners[j].color));
        b = int(b + share * Blue(corners[j].color));
    }
    return Colorref(std::min(r, 255), std::min(g, 255), std::min(b, 255));
}

struct LightDirection {
    float x, y, z;
};

// The light's direction follows the marker; it is the same for every point of the picture.
LightDirection LightFromMarker(const MixerShadingParams& p)
{
    // The marker's place in its box becomes two angles, each up to about 0.87 radians either side.
    // At the centre the light is (0, 0, 1); at the top edge a is 0.5 x kHalfRange.
    const float yf = float(p.markerY - p.yMin) / float(p.yMax - p.yMin);
    const float xf = float(p.markerX - p.xMin) / float(p.xMax - p.xMin);
    const float a = (1.0f - yf - 0.5f) * kHalfRange;
    const float b = (xf - 0.5f) * kHalfRange;
    return {std::sin(b) * std::cos(a), -std::sin(a), std::cos(b) * std::cos(a)};
}

// The lit colour of one surface point (u, v, n) over base.
std::uint32_t Shade(const MixerShadingParams& p, const LightDirection& light, float u, float v, float n,
                    std::uint32_t base)
{
    const float lx = light.x, ly = light.y, lz = light.z;
    float nx = u, ny = v, nz = n;
    // On a sphere only the specular term uses this normal, which is flattened by 1.5; the diffuse
    // term below keeps (u, v, n).
    if (p.sphere) {
        nx = u / 1.5f;
        ny = v / 1.5f;
        nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    }
    const float d = std::max(0.0f, lx * u + ly * v + lz * n);
    // The z component of the light reflected about the normal, clipped at 0.
    const float s = std::max(0.0f, 2.0f * (nx * lx + ny * ly + nz * lz) * nz - lz);
    const int di = int(d * float(p.diffuse) * 256.0f);
    const int si = int(Highlight(s) * float(p.specular) * 256.0f);
    return Colorref(Channel(Red(p.lightColor), di, Red(p.specularColor), si, Red(base)),
                    Channel(Green(p.lightColor), di, Green(p.specularColor), si, Green(base)),
                    Channel(Blue(p.lightColor), di, Blue(p.specularColor), si, Blue(base)));
}
}  // namespace

std::uint32_t BlendCorners(const std::vector<MixerCorner>& corners, int x, int y, std::uint32_t base)
{
    std::vector<int> distances;
    return BlendCornersInto(corners, x, y, base, distances);
}

std::vector<std::uint32_t> BuildColorField(const std::vector<MixerCorner>& corners, int width, int height,
                                           std::uint32_t base)
{
    std::vector<std::uint32_t> field;
    if (corners.empty() || width <= 0 || height <= 0)
        return field;
    field.resize(std::size_t(width) * std::size_t(height));
    std::vector<int> distances;
    // Pixel (k, i) samples the corners at its position scaled to 0..255: in a field 200 pixels
    // wide, column 100 reads x 127.
    for (int i = 0; i < height; ++i)
        for (int k = 0; k < width; ++k)
            field[std::size_t(i) * std::size_t(width) + std::size_t(k)] =
                BlendCornersInto(corners, int(float(k) / float(width) * 255.0f),
                                 int(float(i) / float(height) * 255.0f), base, distances);
    return field;
}

void RenderMixerShading(const MixerShadingParams& p, const std::vector<std::uint32_t>& field, int width, int height,
                        std::uint32_t* pixels)
{
    // A field of any other size is ignored, and baseColor is used everywhere.
    const bool hasField = field.size() == std::size_t(width) * std::size_t(height) && !field.empty();
    // A sphere fills the picture less a 10 pixel margin, so 120 by 100 gives radii 50 and 40. A
    // sphere picture 21 pixels wide or high therefore returns with nothing written.
    const int rx = p.sphere ? width / 2 - 10 : width;
    const int ry = p.sphere ? height / 2 - 10 : height;
    if (rx <= 0 || ry <= 0)
        return;
    const LightDirection light = LightFromMarker(p);
    // Shades every second pixel in each direction and copies it over its 2x2 block, clipped at odd
    // edges.
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) {
            const std::uint32_t base = hasField ? field[std::size_t(y) * std::size_t(width) + std::size_t(x)] : p.baseColor;
            const float u = float(x - width / 2) / float(rx);
            const float v = float(y - height / 2) / float(ry);
            const float n = std::sqrt(std::max(0.0f, 1.0f - u * u - v * v));
            std::uint32_t c = Shade(p, light, u, v, n, base);
            // Checkered everywhere when flat; on a sphere, only outside the disc, where n is 0.
            if (!p.sphere || n == 0.0f)
                c = Checker(c, x, y);
            // Opaque: painted into a picture with alpha (a grab), a top byte of 0 would be transparent.
            const std::uint32_t rgb =
                0xFF000000u | std::uint32_t(Red(c)) << 16 | std::uint32_t(Green(c)) << 8 | std::uint32_t(Blue(c));
            for (int dy = 0; dy < 2 && y + dy < height; ++dy)
                for (int dx = 0; dx < 2 && x + dx < width; ++dx)
                    pixels[std::size_t(y + dy) * std::size_t(width) + std::size_t(x + dx)] = rgb;
        }
    }
}
