#pragma once
// An estimate, from the records alone, of the work a Windows metafile asks of the library that
// plays it (GraphicsMagick through libwmf), in the work meter's units (WorkMeter.h), so that a
// small file that would keep it busy for minutes is charged, and refused, before it is handed
// over. The library's bookkeeping looks through every saved state and live object on each
// allocation, its rasteriser visits each pixel of a shape's box once for every edge of the
// shape, every new clip is drawn as a mask the size of the picture, and every bitmap passes
// through text before it is drawn. The drawing itself is also counted on the read's meter
// (KitMagickMeter.h) as it goes.

#include <cstddef>
#include <cstdint>

// The work of playing the metafile (with or without its placeable header) once onto a picture
// of width x height pixels. Without a size (the library measures the file by playing every
// record once) only the bookkeeping is counted. Records the library would refuse are left for
// it to refuse; a file past any budget gives a figure past any budget.
std::uint64_t KitWmfWork(const std::uint8_t* data, std::size_t size, int width = 0, int height = 0);
