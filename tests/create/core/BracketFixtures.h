#pragma once
// Exposure brackets of one synthetic scene for the creation tests: JPEGs made through the
// merge's normal camera curve (with an optional EXIF exposure bias), Radiance files holding the
// scene's linear light, and the scene itself to compare merges with.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/HdrImage.h"
#include "platform/kit/codecs/jpeg/KitJpeg.h"
#include "platform/kit/io/KitSource.h"

namespace bracket {

// Linear green light of the scene: about six stops left to right, shaded top to bottom.
inline double SceneLight(int x, int y, int width, int height)
{
    return std::pow(2.0, 6.0 * x / width - 4.0) * (0.5 + 0.5 * y / height);
}

inline std::vector<std::uint8_t> CameraPixels(int width, int height, double factor)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double light = SceneLight(x, y, width, height) * factor;
            const double tint[3] = {1.0, 1.0, 0.8};
            for (int c = 0; c < 3; ++c) {
                const double v = 256.0 * std::pow(std::min(1.0, light * tint[c]), 1.0 / 1.7);
                rgb[(std::size_t(y) * width + x) * 3 + c] = std::uint8_t(std::min(255.0, v));
            }
        }
    return rgb;
}

// APP1 payload: a big-endian TIFF whose EXIF directory holds ExposureBiasValue = num/den.
inline std::vector<std::uint8_t> ExposureBiasApp1(std::int32_t numerator, std::int32_t denominator)
{
    std::vector<std::uint8_t> v = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8};
    const auto put = [&v](std::uint32_t value, int bytes) {
        for (int b = bytes - 1; b >= 0; --b)
            v.push_back(std::uint8_t(value >> (8 * b)));
    };
    put(1, 2), put(0x8769, 2), put(4, 2), put(1, 4), put(26, 4), put(0, 4);  // IFD0 -> EXIF IFD at 26
    put(1, 2), put(37380, 2), put(10, 2), put(1, 4), put(44, 4), put(0, 4);  // SRATIONAL at 44
    put(std::uint32_t(numerator), 4), put(std::uint32_t(denominator), 4);
    return v;
}

inline bool WriteJpeg(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height,
                      std::optional<std::pair<int, int>> bias)
{
    KitClearJpegWriteMarkers();
    if (bias) {
        const auto payload = ExposureBiasApp1(bias->first, bias->second);
        KitAddJpegWriteMarker(0xE1, payload.data(), payload.size());
    }
    auto destination = KitOpenFileDestination(path);
    KitJpegWriteOptions options;
    options.quality = 100;
    const bool written = destination && KitWriteJPEG(*destination, rgb.data(), width, height, 24, options) == 0 &&
                         KitCloseDestination(destination);
    KitClearJpegWriteMarkers();
    return written;
}

// One picture of the bracket at 2^ev through the camera curve.
inline bool WriteCameraJpeg(const std::string& path, int width, int height, double ev,
                            std::optional<std::pair<int, int>> bias = std::nullopt)
{
    return WriteJpeg(path, CameraPixels(width, height, std::pow(2.0, ev)), width, height, bias);
}

// The scene's linear light at 2^ev, clipped as a sensor would, as a Radiance file.
inline bool WriteLinearRadiance(const std::string& path, int width, int height, double ev)
{
    std::vector<std::uint16_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double light = SceneLight(x, y, width, height) * std::pow(2.0, ev) * 16384.0;
            for (int c = 0; c < 3; ++c)
                rgb[(std::size_t(y) * width + x) * 3 + c] = std::uint16_t(std::min(65535.0, light));
        }
    CHdrImage image;
    image.FromRgb48(rgb.data(), width, height);
    return image.WriteRadiance(path) == 0;
}

// Green of the merged pixel divided by the scene's light there, normalised to the median of all:
// the largest departure from a constant ratio.
inline double WorstRelativeError(const CHdrImage& merged)
{
    const int width = merged.GetWidth(), height = merged.GetHeight();
    std::vector<double> ratios;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = merged.GetData() + (std::size_t(y) * width + x) * 4;
            ratios.push_back(p[1] * merged.DecodeScale(p[3]) / SceneLight(x, y, width, height));
        }
    std::vector<double> sorted = ratios;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    double worst = 0.0;
    for (double r : ratios)
        worst = std::max(worst, std::fabs(r / median - 1.0));
    return worst;
}

}  // namespace bracket
