/*
 * Builds small test inputs for preview code: an HDR picture filled with a ramp, a solid-colour RGB
 * picture saved to disk through CBitmapImage, and the bytes of a DNG assembled entry by entry with
 * RawTiffBuilder. The helpers share no state and can be called in any order; MakeDng only returns
 * bytes, so the caller writes them where it needs them.
 */
#pragma once
// Small files of every kind the thumbnail control shows: HDR pictures, compressed HDR files,
// JPEGs and camera RAW files with and without an embedded thumbnail.

#include "image/BitmapImage.h"
#include "image/HdrImage.h"

#include "TempDir.h"
#include "tests/image/RawTiffBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace PreviewFixtures {

// An HDR picture with a diagonal ramp, so that previews are not flat.
inline void MakeRampHdr(CHdrImage& hdr, int width, int height)
{
    // Four bytes per pixel; the std::size_t cast keeps width * height * 4 from overflowing int on
    // large sizes.
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[std::size_t(width) * height * 4]);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.get() + (std::size_t(y) * width + x) * 4;
            // x < width, so the first two bytes stay in 128..254; for width 4 the first byte runs
            // 128, 159, 191, 223 across a row.
            p[0] = std::uint8_t(128 + (x * 127) / width);
            p[1] = std::uint8_t(128 + (y * 127) / height);
            p[2] = 160;
            // (x + y) * 8 / (width + height) is below 8, so the fourth byte only varies within
            // 124..131.
            p[3] = std::uint8_t(124 + (x + y) * 8 / (width + height));
        }
    // The buffer is moved in, so ownership passes to hdr and pixels is empty afterwards.
    hdr.AdoptPixels(std::move(pixels), width, height);
}

inline void WriteRgbPicture(const std::string& path, int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Three bytes per pixel, each triple set to the same r, g, b by the comma-joined assignments
    // below.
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
    using B = RawTiffBuilder;
    constexpr int kSide = 32;
    // 32 x 32 samples of two bytes each, 2048 bytes, every byte 0x40, so each sample reads 0x4040
    // whichever byte order the builder uses.
    std::vector<std::uint8_t> raw(kSide * kSide * 2, 0x40);
    B dng;
    dng.directories.resize(1);
    auto& e = dng.directories[0].entries;
    e.push_back({254, B::LONG, 1, B::Longs({0})});
    e.push_back({256, B::LONG, 1, B::Longs({kSide})});
    e.push_back({257, B::LONG, 1, B::Longs({kSide})});
    e.push_back({258, B::SHORT, 1, B::Shorts({16})});
    e.push_back({259, B::SHORT, 1, B::Shorts({1})});
    e.push_back({262, B::SHORT, 1, B::Shorts({32803})});
    e.push_back({271, B::ASCII, 6, B::Text("Canon")});
    // ASCII counts include the terminating zero byte: "Test Camera" has 11 characters, hence 12.
    e.push_back({272, B::ASCII, 12, B::Text("Test Camera")});
    e.push_back({273, B::LONG, 1, {}, 1000});
    e.push_back({274, B::SHORT, 1, B::Shorts({1})});
    e.push_back({277, B::SHORT, 1, B::Shorts({1})});
    e.push_back({278, B::LONG, 1, B::Longs({kSide})});
    // The byte count is taken from raw.size() so it always matches the blob pushed below.
    e.push_back({279, B::LONG, 1, B::Longs({std::int64_t(raw.size())})});
    e.push_back({284, B::SHORT, 1, B::Shorts({1})});
    e.push_back({33421, B::SHORT, 2, B::Shorts({2, 2})});
    e.push_back({33422, B::BYTE, 4, {0, 1, 1, 2}});
    e.push_back({50706, B::BYTE, 4, {1, 4, 0, 0}});
    e.push_back({50708, B::ASCII, 12, B::Text("Test Camera")});
    e.push_back({50717, B::LONG, 1, B::Longs({65535})});
    e.push_back({50721, B::SRATIONAL, 9,
                 B::Longs({32406, 10000, -15372, 10000, -4986, 10000, -9689, 10000, 18758, 10000, 415, 10000,
                           557, 10000, -2040, 10000, 10570, 10000})});
    e.push_back({50728, B::RATIONAL, 3, B::Longs({1, 1, 1, 1, 1, 1})});
    e.push_back({50778, B::SHORT, 1, B::Shorts({21})});
    // The raw samples are the first blob; the thumbnail, if any, follows as the second.
    dng.blobs.push_back(raw);
    // With an empty thumbnail the file has a single directory and no preview at all.
    if (!thumbnail.empty()) {
        // Links the first directory to the second; without it the thumbnail directory would never
        // be reached.
        dng.directories[0].next = 1;
        dng.directories.resize(2);
        auto& t = dng.directories[1].entries;
        t.push_back({254, B::LONG, 1, B::Longs({1})});
        t.push_back({256, B::LONG, 1, B::Longs({thumbWidth})});
        t.push_back({257, B::LONG, 1, B::Longs({thumbHeight})});
        t.push_back({258, B::SHORT, 3, B::Shorts({8, 8, 8})});
        t.push_back({259, B::SHORT, 1, B::Shorts({7})});
        t.push_back({262, B::SHORT, 1, B::Shorts({6})});
        t.push_back({273, B::LONG, 1, {}, 1001});
        t.push_back({277, B::SHORT, 1, B::Shorts({3})});
        // Like the raw count above, this follows the actual thumbnail byte length, so callers can
        // pass any JPEG bytes.
        t.push_back({279, B::LONG, 1, B::Longs({std::int64_t(thumbnail.size())})});
        dng.blobs.push_back(thumbnail);
    }
    return dng.Build();
}

}  // namespace PreviewFixtures
