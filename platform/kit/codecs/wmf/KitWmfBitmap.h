#pragma once
// A metafile that is one bitmap drawn at its own size over the whole picture (as the program
// writes a picture) is read as that bitmap: the library would pass its pixels through text,
// half a minute for 24 MP, to draw the same pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

// The bitmap of such a metafile as a BMP file: a file header before the bitmap's own bytes.
// Empty for any other metafile, which the library plays.
std::vector<std::uint8_t> KitWmfSoleBitmap(const std::uint8_t* data, std::size_t size);
