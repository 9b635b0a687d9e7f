#pragma once
// The pen texture of the "Pen && Ink" filter: parallel pen strokes on white paper, drawn once
// by this generator and shipped as a 24-bit BMP file. The filter uses the texture and its
// transpose, so the strokes run at a slant that crosses its own mirror image.

#include <cstdint>
#include <vector>

// The file name of the texture in the program's data folder.
inline constexpr const char* kPenInkPatternFile = "pattern1.ptt";

struct PenInkPattern {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // R, G, B (equal) per pixel, rows top first
};

// The texture: tileable in both directions, the same on every machine (integer random numbers
// and plain arithmetic only). Ink is darker than 200, paper is white.
PenInkPattern MakePenInkPattern();
