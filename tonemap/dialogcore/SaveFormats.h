#pragma once
// The output formats "Process" offers, in the save dialog's order, and the rules that map a
// chosen name to a writer.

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

// A typed name without an extension gets the one of the filter at `filterIndex` (the first
// filter's when the index is out of range); a name with one is kept as it is.
std::string WithFilterExtension(const std::string& path, int filterIndex);
