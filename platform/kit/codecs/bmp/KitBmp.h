#pragma once
// BMP written by the kit itself: a 24-bit file with the 40-byte information header, rows
// stored bottom-up and padded to four bytes. Reading BMP is GraphicsMagick's (KitMagick.h).

#include <cstdint>

#include "platform/kit/codecs/KitImageInfo.h"
#include "platform/kit/io/KitSource.h"

// Writes R, G, B rows. A resolution with unit 1 is stored as pixels per metre; without one the
// header carries 2925 per metre (75 x 39), as the program's BMP files always have.
int KitWriteBMP(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                const KitResolution* resolution = nullptr);
