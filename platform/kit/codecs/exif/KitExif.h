#pragma once
// EXIF metadata: the text of one tag, read from a JPEG's own "Exif" APP1 segment and only
// within it (camera RAW files have their own reader).

#include <string>

#include "platform/kit/io/KitSource.h"

enum KitExifTag : int { KIT_EXIF_EXPOSURE_BIAS = 37380 };

// The tag's value as text (a rational as "-2/3"), searched in every directory.
// True when the tag was found; false for a file that is not a JPEG. The source is rewound
// afterwards.
bool KitGetExifText(KitSource& source, int tag, std::string& text);

// True when a JPEG's EXIF names the camera that took it (the maker or the model of its main
// directory): a photograph, not a picture an editor or this program wrote. The source is
// rewound afterwards.
bool KitHasCameraExif(KitSource& source);

// The same for a file: only a regular file itself is read (never a link's target, a device or
// a pipe), and only as far as a JPEG's EXIF can lie.
bool KitFileHasCameraExif(const std::string& path);
