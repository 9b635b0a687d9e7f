#pragma once
// Plays the records of an enhanced metafile held in memory onto a 24-bit picture: the
// bitmap records, lines, polylines, polygons, Bezier curves, rectangles, rounded rectangles
// and ellipses with solid brushes and solid or dashed pens, paths built from them, the
// mapping modes and world transforms, saved states and rectangular clipping. Records that
// would change the picture in a way it cannot reproduce (text, arcs, regions, hatched or
// pattern brushes, user-styled or dashed wide pens, raster operations other than copies)
// stop the rendering with KIT_ERR_UNSUPPORTED.

#include <cstddef>
#include <cstdint>

#include "platform/kit/KitPixelBlock.h"

// A metafile (or Photo CD) picture is sized by its own header, which a tiny file can make
// enormous: none is rendered larger than this.
inline constexpr std::size_t kKitMaxMetafilePixels = std::size_t(1) << 25;

// What the header record says about the picture.
struct KitEmfHeader {
    double frameLeft = 0, frameTop = 0;      // picture frame in reference-device pixels
    double frameWidth = 0, frameHeight = 0;
    double pixelsPerMmX = 0, pixelsPerMmY = 0;
    std::uint32_t handles = 0;
};

// Reads the header record; the kit error code.
int KitParseEmfHeader(const std::uint8_t* data, std::size_t size, KitEmfHeader& header);

// Renders at scaleX and scaleY percent; the kit error code. The block is set only on success.
int KitRenderEmfRecords(const std::uint8_t* data, std::size_t size, int scaleX, int scaleY, KitPixelBlock& block);
