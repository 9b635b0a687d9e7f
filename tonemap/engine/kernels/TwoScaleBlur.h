#pragma once
// The lightness of a picture blurred at two scales into two byte planes, with the recursive
// Gaussian: down every column first (stored as bytes), then along every row. Both scales are
// filtered from the same copy of each line.

#include <cstdint>

enum class BlurSource {
    Lightness,  // the lightness of each pixel is blurred
    Colour,     // the columns blur R, G and B (3 channels), the lightness is taken of the result
};

// pixels: width x height pixels of `channels` bytes (1: a lightness plane; 3 or more: R, G, B
// first). out1 and out2 receive width x height bytes. False when working memory cannot be had;
// the planes are then unfinished.
bool BlurLightnessTwoScales(const std::uint8_t* pixels, int width, int height, int channels, BlurSource source,
                            double sigma1, double sigma2, std::uint8_t* out1, std::uint8_t* out2);
