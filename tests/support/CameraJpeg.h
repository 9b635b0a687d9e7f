#pragma once
// Small JPEGs with an EXIF segment of one ASCII tag in the main directory: a camera's maker
// (0x010F) or model (0x0110) makes a photograph, other tags what an editor wrote. Header-only:
// the kit comes with the test's own libraries.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/codecs/jpeg/KitJpeg.h"
#include "platform/kit/io/KitByteOrder.h"
#include "platform/kit/io/KitSource.h"

enum : int { kExifMake = 0x010F, kExifModel = 0x0110, kExifSoftware = 0x0131 };

// "Exif\0\0" and a little-endian TIFF structure whose main directory holds tag as ASCII text of
// four characters or more, kept after the directory.
inline std::vector<std::uint8_t> ExifWithText(int tag, const std::string& text)
{
    std::vector<std::uint8_t> v = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
    KitPutLe32(v, 8);
    KitPutLe16(v, 1);
    KitPutLe16(v, std::uint32_t(tag));
    KitPutLe16(v, 2);
    KitPutLe32(v, std::uint32_t(text.size() + 1));
    KitPutLe32(v, 26);
    KitPutLe32(v, 0);
    v.insert(v.end(), text.begin(), text.end());
    v.push_back(0);
    return v;
}

// An 8 x 8 grey JPEG with app1 as its EXIF segment (none when empty); false when it was not written.
inline bool WriteJpegWithApp1(const std::string& path, const std::vector<std::uint8_t>& app1)
{
    const std::vector<std::uint8_t> rgb(8 * 8 * 3, 128);
    KitClearJpegWriteMarkers();
    if (!app1.empty())
        KitAddJpegWriteMarker(0xE1, app1.data(), app1.size());
    auto destination = KitOpenFileDestination(path);
    const bool written = destination && KitWriteJPEG(*destination, rgb.data(), 8, 8, 24, KitJpegWriteOptions{}) == 0 &&
                         KitCloseDestination(destination);
    KitClearJpegWriteMarkers();
    return written;
}

inline bool WriteCameraJpeg(const std::string& path) { return WriteJpegWithApp1(path, ExifWithText(kExifMake, "Canon")); }
