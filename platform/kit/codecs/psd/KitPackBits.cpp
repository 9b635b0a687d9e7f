/*
 * Decodes and encodes single PackBits rows. The decoder stops as soon as the row is full and
 * ignores any packed bytes left after it.
 */
#include "platform/kit/codecs/psd/KitPackBits.h"

#include <cstring>

bool KitUnpackBits(const std::uint8_t* packed, std::size_t packedBytes, std::uint8_t* row, std::size_t rowBytes)
{
    std::size_t in = 0, out = 0;
    while (in < packedBytes && out < rowBytes) {
        // The header is read as signed: byte 0xFD is -3, a repeat of 4.
        const int header = std::int8_t(packed[in++]);
        if (header >= 0) {
            const std::size_t count = std::size_t(header) + 1;
            if (count > packedBytes - in || count > rowBytes - out)
                return false;
            std::memcpy(row + out, packed + in, count);
            in += count;
            out += count;
        } else if (header != -128) {
            const std::size_t count = std::size_t(1 - header);
            if (in >= packedBytes || count > rowBytes - out)
                return false;
            std::memset(row + out, packed[in++], count);
            out += count;
        }
    }
    return out == rowBytes;
}

std::size_t KitPackBits(const std::uint8_t* row, std::size_t rowBytes, std::uint8_t* out)
{
    std::uint8_t* const start = out;
    std::size_t i = 0;
    while (i < rowBytes) {
        // A run of at least 3 equal bytes is worth a repeat; shorter ones go into literals.
        std::size_t run = 1;
        // Runs stop at 128, the most one header can repeat (1 - 128 = -127).
        while (i + run < rowBytes && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            *out++ = std::uint8_t(1 - int(run));
            *out++ = row[i];
            i += run;
            continue;
        }
        std::size_t literal = 0;
        while (i + literal < rowBytes && literal < 128) {
            const std::size_t at = i + literal;
            // A literal ends before three equal bytes so that they can start a run; pairs stay
            // inside literals.
            if (at + 2 < rowBytes && row[at] == row[at + 1] && row[at] == row[at + 2])
                break;
            ++literal;
        }
        *out++ = std::uint8_t(literal - 1);
        std::memcpy(out, row + i, literal);
        out += literal;
        i += literal;
    }
    return std::size_t(out - start);
}
