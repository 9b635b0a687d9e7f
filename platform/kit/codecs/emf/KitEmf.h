#pragma once
// Enhanced metafiles (EMF). The reader renders the file's bitmap records and its common
// vector records (lines, polylines, polygons, curves, rectangles, ellipses and paths with
// solid brushes and solid or dashed pens) onto a white 24-bit picture; a record it cannot
// render gives KIT_ERR_UNSUPPORTED.
// Functions return the error code (also the last error); the block stays empty on failure.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kit/KitPixelBlock.h"
#include "platform/kit/io/KitSource.h"

struct KitEmfInfo {
    int width = 0;   // the picture's bounds in device pixels
    int height = 0;
};

int KitGetEmfHeader(KitSource& source, KitEmfInfo& info);

// Renders at scaleX and scaleY percent of the picture's own size (100, 100: natural size);
// flags are reserved (0).
int KitRenderEMF(KitSource& source, int scaleX, int scaleY, int flags, KitPixelBlock& block);
int KitRenderEMFFile(const std::string& path, int scaleX, int scaleY, int flags, KitPixelBlock& block);

// Writes 24-bit R, G, B rows as an EMF holding the picture as one bitmap record at 96 dpi;
// flags are reserved (0).
int KitWriteEMF(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                std::size_t stride, int bitsPerPixel, int flags);
