#pragma once
// Reading a 16-bit RGB TIFF (as the engine writes them) for the pseudo-HDR bench.

#include <cstdint>
#include <string>
#include <vector>

enum class Tiff16Read { Read, NotSixteenBit, Failed };

// Packed R, G, B values, top row first. NotSixteenBit for a readable TIFF of another kind
// (the caller reads it at 8 bits instead); Failed with the reason in why.
Tiff16Read BenchReadTiff16(const std::string& path, std::vector<std::uint16_t>& rgb, int& width, int& height,
                           std::string& why);
