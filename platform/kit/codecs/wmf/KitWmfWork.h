#pragma once
// An estimate, from the records alone, of the work a Windows metafile asks of the library that
// plays it (GraphicsMagick through libwmf), so that a small file that would keep it busy for
// minutes is refused before it is handed over. The library's bookkeeping looks through every
// saved state and live object on each allocation, its rasteriser visits each pixel of a
// shape's box once for every edge of the shape, and every new clip is drawn as a mask the
// size of the picture. The estimate refuses most files early; the drawing itself is counted
// on the read's work meter (KitMagickMeter.h) for what it does not foresee.

#include <cstddef>
#include <cstdint>

// KIT_OK when playing the metafile (with or without its placeable header) onto a picture of
// width x height pixels stays within the budget, KIT_ERR_UNSUPPORTED when it would not. Without
// a size (before the library has measured the file, which plays every record once) only the
// bookkeeping is counted. Records the library would refuse are left for it to refuse.
int KitCheckWmfWork(const std::uint8_t* data, std::size_t size, int width = 0, int height = 0);
