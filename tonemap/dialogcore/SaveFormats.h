#pragma once
// The output formats "Process" offers, in the save dialog's order, and which of them is
// written at 16 bits.

#include <string>

struct SaveFormat {
    const char* filterText;  // the save dialog's filter entry
    const char* extension;   // without the dot
};

inline constexpr SaveFormat kSaveFormats[] = {
    {"JPG File (*.jpg)", "jpg"},          {"Portable Graphics (*.png)", "png"},
    {"Windows Bitmap (*.bmp)", "bmp"},    {"Adobe Photoshop (*.psd)", "psd"},
    {"Tiff (8-bit) File (*.tif)", "tif"}, {"Targa File (*.tga)", "tga"},
    {"16-bit Tiff File (*.tiff)", "tiff"},
};
inline constexpr int kSaveFormatCount = int(sizeof(kSaveFormats) / sizeof(kSaveFormats[0]));

// A name ending in "tiff" in any case is written as a 16-bit RGB TIFF; everything else as 8 bits.
bool WantsTiff16(const std::string& path);

