#pragma once
// Small files of every kind the thumbnail control shows: HDR pictures, compressed HDR files,
// JPEGs and camera RAW files with and without an embedded thumbnail.

#include "image/BitmapImage.h"
#include "image/HdrImage.h"

#include "TempDir.h"
#include "RawTiffBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace PreviewFixtures {

// An HDR picture with a diagonal ramp, so that previews are not flat.
inline void MakeRampHdr(CHdrImage& hdr, int width, int height)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.get() + (std::size_t(y) * width + x) * 4;
            p[0] = std::uint8_t(128 + (x * 127) / width);
            p[1] = std::uint8_t(128 + (y * 127) / height);
            p[2] = 160;
            p[3] = std::uint8_t(124 + (x + y) * 8 / (width + height));
        }
    hdr.AdoptPixels(std::move(pixels), width, height);
}

inline void WriteRgbPicture(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    CBitmapImage image;
    image.CreateFromRgb24(rgb.data(), width, height);
    image.Save(path);
}

// A small Bayer DNG; with thumbnail bytes, a JPEG preview in a second directory as cameras store it.
inline std::vector<std::uint8_t> MakeDng(const std::vector<std::uint8_t>& thumbnail, int thumbWidth, int thumbHeight)
{
    return MakeTestDng(32, 32, 1, thumbnail, thumbWidth, thumbHeight);
}

}  // namespace PreviewFixtures
