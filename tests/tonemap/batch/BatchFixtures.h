#pragma once
// Small sources for the batch tests (an HDR image with some structure and a photograph) and
// the batch folder's files.

#include "image/HdrImage.h"
#include "tonemap/batch/BatchFolderLock.h"

#include "TempDir.h"

#include <cstring>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline void FillTestHdr(CHdrImage& image, int width, int height)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    std::memset(pixels.get(), 0, std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.get() + (std::size_t(y) * width + x) * 4;
            p[0] = std::uint8_t(40 + x * 5 % 200);
            p[1] = std::uint8_t(60 + y * 7 % 180);
            p[2] = std::uint8_t(90 + (x + y) % 120);
            p[3] = std::uint8_t(126 + (x / 8 + y / 8) % 6);
        }
    image.AdoptPixels(std::move(pixels), width, height);
}

inline std::vector<std::uint8_t> TestPhoto8(int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i * 29 + i / 7);
    return rgb;
}

inline void TouchFiles(const TempDir& dir, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        WriteFileText(dir.File(name), "x");
}

// The folder's entries, sorted; the folder's lock file, which stays once made, left out.
inline std::vector<std::string> FolderNames(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename() != kBatchFolderLockName)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
