#pragma once
// Brackets of a photograph-like scene for the alignment tests: a textured sky with a sun, a
// horizon, buildings with windows and textured ground (or a field with one darker disc, a
// seascape, a detailed rendered-like scene, a real photograph; any with sensor noise), seen
// through a camera curve that clips, written as 8-bit or 16-bit TIFF files and loaded as the
// creation workflow loads them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AlignFixtures.h"
#include "create/core/SourceLoader.h"
#include "platform/kit/codecs/tiff/KitTiff.h"
#include "platform/kit/io/KitSource.h"
#include "tonemap/engine/Tiff16Writer.h"

namespace photo {

inline double Hash(int x, int y, int seed)
{
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffffu) / 65536.0;
}

// Smooth value noise in [0, 1) with features about cell pixels apart.
inline double Noise(double x, double y, double cell, int seed)
{
    const double fx = x / cell, fy = y / cell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
    const double tx = smooth(fx - ix), ty = smooth(fy - iy);
    const double top = Hash(ix, iy, seed) + tx * (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed));
    const double bottom = Hash(ix, iy + 1, seed) + tx * (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed));
    return top + ty * (bottom - top);
}

// 0 on one side of an edge, 1 on the other, over one pixel: edges stay sharp but move smoothly.
inline double Edge(double distance) { return std::clamp(0.5 + distance, 0.0, 1.0); }

// Linear light of the scene at (x, y) in one channel, about twelve stops from shade to sun.
inline double Light(double x, double y, int channel)
{
    const double horizon = 300.0 + 40.0 * std::sin(x * 0.011);
    const double sky = (2.0 - 0.003 * y) * (0.6 + 0.5 * Noise(x, y, 70.0, 1));
    const double ground = (0.02 + 0.5 * Noise(x, y, 35.0, 2)) * (0.3 + 0.7 * Noise(x, y, 5.0, 3));
    const double below = Edge(y - horizon);
    const double skyTint[3] = {0.7, 0.85, 1.0}, groundTint[3] = {1.0, 0.8, 0.55};
    double light = sky * skyTint[channel] * (1.0 - below) + ground * groundTint[channel] * below;
    // Buildings, each with a grid of lit windows.
    const struct { double left, right, top; } buildings[] = {{60, 210, 150}, {330, 420, 220}, {560, 700, 120}};
    for (const auto& b : buildings) {
        const double inside = Edge(x - b.left) * Edge(b.right - x) * Edge(y - b.top) * (1.0 - below);
        const double wx = std::fmod(x - b.left, 24.0), wy = std::fmod(y - b.top, 30.0);
        const double window = Edge(wx - 6.0) * Edge(16.0 - wx) * Edge(wy - 8.0) * Edge(20.0 - wy);
        const double wall = 0.08 + 0.1 * Noise(x, y, 9.0, 4) + 1.5 * window;
        light += inside * (wall - light);
    }
    const double sun = Edge(22.0 - std::hypot(x - 780.0, y - 90.0));
    return light + 60.0 * sun;
}

// A bright textured field with one darker textured disc below right of the centre. Exposed so
// that 95 % clips, only the disc keeps detail, and views away from it are nearly flat white.
inline double DiscLight(double x, double y, int channel)
{
    const double texture = 0.5 + 0.5 * Noise(x, y, 25.0, 7) * (0.4 + 0.6 * Noise(x, y, 4.0, 8));
    const double disc = std::hypot(x - 650.0, y - 500.0) < 100.0 ? 1.0 : 0.0;
    return (1.0 - 0.75 * disc) * texture * (channel == 2 ? 0.9 : 1.0);
}

// A detailed scene like a rendered one, about 3000 x 2000 across: tiles of differing albedo
// with sharp dark joints, each lit by a soft spot, under texture at four scales from 4 to 160
// pixels. Detail everywhere, as a shot of a busy room; no large flat area.
inline double DetailLight(double x, double y, int channel)
{
    const double tileW = 90.0, tileH = 60.0;
    const double row = std::floor(y / tileH), shifted = x + (int(row) % 2) * tileW / 2.0;
    const double column = std::floor(shifted / tileW);
    const double u = shifted - column * tileW, v = y - row * tileH;
    const double joint = Edge(u - 2.0) * Edge(tileW - 2.0 - u) * Edge(v - 2.0) * Edge(tileH - 2.0 - v);
    const double albedo = 0.15 + 0.85 * Hash(int(column), int(row), 9 + channel % 2);
    const double spot = 0.4 + 0.6 * std::exp(-(std::pow(u - 0.5 * tileW, 2) + std::pow(v - 0.4 * tileH, 2)) / 600.0);
    const double texture = 0.25 * (Noise(x, y, 160.0, 10) + Noise(x, y, 45.0, 11) + Noise(x, y, 13.0, 12) +
                                   Noise(x, y, 4.0, 13));
    return (0.05 + 0.95 * joint) * albedo * spot * (0.3 + texture);
}

// A seascape about 900 x 700 across: a smooth bright sky with faint clouds over a straight
// horizon, and a darker sea of fine low waves. Little texture but the horizon and the waves.
inline double SeaLight(double x, double y, int channel)
{
    const double horizon = 330.0 + 0.02 * x;
    const double skyTint[3] = {0.75, 0.9, 1.0}, seaTint[3] = {0.35, 0.55, 0.7};
    const double sky = (1.6 - 0.002 * y) * (0.9 + 0.15 * Noise(x, y, 120.0, 14));
    const double waves = 0.25 * (0.8 + 0.2 * Noise(x, y * 3.0, 6.0, 15) + 0.1 * Noise(x, y, 30.0, 16));
    const double below = Edge(y - horizon);
    return sky * skyTint[channel] * (1.0 - below) + waves * seaTint[channel] * below;
}

// A real photograph: a cup of coffee on a wooden table (tests/data/coffee.jpg, 600 x 400), its
// 8-bit values taken back to linear light through the camera curve below.
struct Photograph {
    int width = 0, height = 0;
    std::vector<float> light;  // three values a pixel
};

inline Photograph LoadPhotograph(const std::string& path)
{
    std::string error;
    const std::unique_ptr<SourceExposure> record = LoadSourceExposure(path, 0.0f, error);
    Photograph photo;
    if (!record || record->is16Bit)
        return photo;
    photo.width = record->width;
    photo.height = record->height;
    photo.light.resize(record->pixels8.size());
    for (std::size_t i = 0; i < photo.light.size(); ++i)
        photo.light[i] = float(std::pow(record->pixels8[i] / 255.0, 2.2));
    return photo;
}

// The coffee photograph's light at (x, y), between its pixels bilinear; beyond its edge, the edge's.
inline double CoffeeLight(double x, double y, int channel)
{
    static const Photograph photo = LoadPhotograph(HALVORA_TEST_DATA_DIR "/coffee.jpg");
    if (photo.light.empty())
        return 0.0;
    const double fx = std::clamp(x, 0.0, photo.width - 1.0), fy = std::clamp(y, 0.0, photo.height - 1.0);
    const int x0 = std::min(int(fx), photo.width - 2), y0 = std::min(int(fy), photo.height - 2);
    const double tx = fx - x0, ty = fy - y0;
    const auto at = [&](int px, int py) { return photo.light[(std::size_t(py) * photo.width + px) * 3 + channel]; };
    const double top = at(x0, y0) + tx * (at(x0 + 1, y0) - at(x0, y0));
    const double bottom = at(x0, y0 + 1) + tx * (at(x0 + 1, y0 + 1) - at(x0, y0 + 1));
    return top + ty * (bottom - top);
}

struct Scene {
    double (*light)(double x, double y, int channel) = Light;
    double grain = 0.0;  // sensor noise: each pixel's light varies by up to half this either way, anew in each frame
    double pixelsPerUnit = 1.0;  // the scene's size in the picture: 2 shows it at twice the pixels
};

// Something in the scene that turned on its own between the frames: a disc about a point of
// the picture, turned by its angle (degrees) about its centre.
struct TurnedObject {
    double x = 0.0, y = 0.0;  // centre, from the picture's centre
    double radius = 0.0;
    double angle = 0.0;
};

struct Frame {
    double stops = 0.0;    // exposure against the reference's; unused when clipped is set
    double clipped = 0.0;  // when above 0: exposed so that this fraction of the pixels clips
    SceneTransform where;  // shift and rotation the alignment must find (gain unused)
    double startAngle = 0.0;  // the record's angle before the alignment, as if turned by hand
    TurnedObject object;      // none when its radius is 0
};

inline Frame Exposed(double stops, SceneTransform where = {}) { return {stops, 0.0, where}; }
inline Frame Clipped(double fraction, SceneTransform where = {}) { return {0.0, fraction, where}; }
inline Frame StartedAt(double startAngle, Frame frame)
{
    frame.startAngle = startAngle;
    return frame;
}
inline Frame WithTurnedObject(const TurnedObject& object, Frame frame)
{
    frame.object = object;
    return frame;
}

// The light of every pixel of a width x height picture seen through the transform (the
// convention of ScenePicture), three values a pixel; frame numbers the sensor noise.
inline std::vector<float> PictureLight(int width, int height, const SceneTransform& t, const Scene& scene = {},
                                       int frame = 0, const TurnedObject& object = {})
{
    std::vector<float> light(std::size_t(width) * height * 3);
    const double a = t.angle * 3.1415926535 / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = width / 2, cy = height / 2;
    const double unit = 1.0 / scene.pixelsPerUnit;
    // Rows are independent: large frames are made in parallel, to the same values.
#pragma omp parallel for schedule(dynamic, 16)
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) {
            double X = cx + c * (u - cx) - s * (v - cy) + t.shiftX;
            double Y = cy + s * (u - cx) + c * (v - cy) + t.shiftY;
            const double ox = cx + object.x, oy = cy + object.y;
            if (std::hypot(X - ox, Y - oy) < object.radius) {
                const double b = object.angle * 3.1415926535 / 180.0, dx = X - ox, dy = Y - oy;
                X = ox + std::cos(b) * dx - std::sin(b) * dy;
                Y = oy + std::sin(b) * dx + std::cos(b) * dy;
            }
            for (int ch = 0; ch < 3; ++ch) {
                const double grain = 1.0 + scene.grain * (Hash(u, v, 3 * frame + ch) - 0.5);
                light[(std::size_t(v) * width + u) * 3 + ch] = float(scene.light(X * unit, Y * unit, ch) * grain);
            }
        }
    return light;
}

// The gain at which the given fraction of the pixels clips to white.
inline double GainClipping(const std::vector<float>& light, double fraction)
{
    std::vector<float> dimmest(light.size() / 3);
    for (std::size_t p = 0; p < dimmest.size(); ++p)
        dimmest[p] = std::min({light[p * 3], light[p * 3 + 1], light[p * 3 + 2]});
    const std::size_t k = std::min(dimmest.size() - 1, std::size_t(double(dimmest.size()) * (1.0 - fraction)));
    std::nth_element(dimmest.begin(), dimmest.begin() + std::ptrdiff_t(k), dimmest.end());
    return 1.0 / dimmest[k];
}

// Writes the light at the gain through a gamma 2.2 camera curve as a TIFF file.
inline bool WriteTiff(const std::string& path, const std::vector<float>& light, double gain, int width, int height,
                      bool sixteenBit)
{
    const auto level = [&](std::size_t i) { return std::pow(std::min(1.0, light[i] * gain), 1.0 / 2.2); };
    if (sixteenBit) {
        std::vector<std::uint16_t> pixels(light.size());
        for (std::size_t i = 0; i < light.size(); ++i)
            pixels[i] = std::uint16_t(std::lround(65535.0 * level(i)));
        return WriteTiff16(path, pixels.data(), width, height);
    }
    std::vector<std::uint8_t> pixels(light.size());
    for (std::size_t i = 0; i < light.size(); ++i)
        pixels[i] = std::uint8_t(std::lround(255.0 * level(i)));
    auto destination = KitOpenFileDestination(path);
    return destination && KitWriteTIFF(*destination, pixels.data(), width, height, {}) == 0 &&
           KitCloseDestination(destination);
}

// The bracket as loaded records, the first frame the reference (EV 0, 5 % clipped); empty
// when a file could not be written or read.
inline SourceExposureList LoadBracket(const std::string& folder, int width, int height, bool sixteenBit,
                                      const std::vector<Frame>& frames, const Scene& scene = {})
{
    SourceExposureList list;
    double baseGain = 0.0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const std::vector<float> light = PictureLight(width, height, f.where, scene, int(i) + 1, f.object);
        if (i == 0)
            baseGain = GainClipping(light, 0.05);
        const double gain = f.clipped > 0.0 ? GainClipping(light, f.clipped) : baseGain * std::exp2(f.stops);
        const std::string path = folder + "/frame" + std::to_string(i) + ".tif";
        std::string error;
        std::unique_ptr<SourceExposure> record;
        if (WriteTiff(path, light, gain, width, height, sixteenBit))
            record = LoadSourceExposure(path, float(std::log2(gain / baseGain)), error);
        if (!record)
            return {};
        record->angle = float(f.startAngle);
        list.push_back(std::move(record));
    }
    return list;
}

}  // namespace photo
