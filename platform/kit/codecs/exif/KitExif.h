#pragma once
// EXIF metadata through exiv2: the text of one tag, read from a JPEG's APP1 segment or from a
// TIFF-structured file (TIFF and most camera RAW files).

#include <string>

#include "platform/kit/io/KitSource.h"

enum KitExifTag : int { KIT_EXIF_EXPOSURE_BIAS = 37380 };

// The tag's value as exiv2 prints it (a rational as "-2/3"), searched in every directory.
// True when the tag was found; the source is rewound afterwards.
bool KitGetExifText(KitSource& source, int tag, std::string& text);
