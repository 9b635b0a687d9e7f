#pragma once
// Picture format detection from a file's first bytes.

#include "platform/kit/io/KitSource.h"

enum KitFormat : int {
    KIT_FORMAT_UNKNOWN = 0,
    KIT_FORMAT_BMP = 1,
    KIT_FORMAT_JPEG = 3,
    KIT_FORMAT_PNG = 4,
    KIT_FORMAT_PCX = 5,
    KIT_FORMAT_TIFF = 6,
    KIT_FORMAT_WMF = 7,
    KIT_FORMAT_EMF = 8,
    KIT_FORMAT_PSD = 10,
    KIT_FORMAT_WBMP = 13,
    KIT_FORMAT_TGA = 14,
    KIT_FORMAT_PCD = 16,
};

// The format of the source's data (rewound before and after), KIT_FORMAT_UNKNOWN when no
// signature matches. WBMP and TGA, which carry no signature, are recognised by a consistent header.
int KitDetectFormat(KitSource& source);
