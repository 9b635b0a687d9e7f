#pragma once
// PackBits run-length coding of one row, as PSD and TIFF use it: a header byte n of 0..127
// copies n + 1 literal bytes, -127..-1 repeats the next byte 1 - n times, -128 is skipped.

#include <cstddef>
#include <cstdint>

// Decodes packed into exactly rowBytes bytes of row. False when a run would pass the row's
// end, the data ends inside a run, or the row is left short.
bool KitUnpackBits(const std::uint8_t* packed, std::size_t packedBytes, std::uint8_t* row, std::size_t rowBytes);

// Most bytes a row of rowBytes can code to: all literals, one header byte per 128.
constexpr std::size_t KitPackBitsBound(std::size_t rowBytes)
{
    return rowBytes + (rowBytes + 127) / 128;
}

// Codes the row into out, which holds at least KitPackBitsBound(rowBytes) bytes; returns the
// number of bytes written.
std::size_t KitPackBits(const std::uint8_t* row, std::size_t rowBytes, std::uint8_t* out);
