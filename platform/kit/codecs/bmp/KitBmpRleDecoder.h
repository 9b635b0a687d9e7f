#pragma once
// Run-length coded BMP pixels (RLE8, RLE4) decoded straight into the output block, read as
// the library reads them: runs and literal runs go on past the end of a row into the next,
// are cut at the end of the picture, and the picture is whole once the stream has reached its
// last pixel (a stream ending sooner, or an end-of-bitmap earlier, makes the file corrupt).
// Each command is charged on the read's work meter, so a stream of empty commands far longer
// than its picture needs is refused.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/WorkMeter.h"
#include "platform/kit/codecs/bmp/KitBmpIndexWriter.h"
#include "platform/kit/codecs/bmp/KitBmpLayout.h"
#include "platform/kit/io/KitSource.h"

class CKitBmpRleDecoder {
public:
    CKitBmpRleDecoder(KitSource& source, const KitBmpLayout& layout, CWorkMeter& meter);

    // The source stands at the first byte of the stream. Returns a kit error code.
    int Decode(CKitBmpIndexWriter& writer);

private:
    bool NextByte(unsigned& byte);
    int Run(CKitBmpIndexWriter& writer, unsigned count);
    int Literal(CKitBmpIndexWriter& writer, unsigned count);

    KitSource& m_source;
    const KitBmpLayout& m_layout;
    CWorkMeter& m_meter;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_next = 0, m_filled = 0;
    std::uint64_t m_place = 0, m_end = 0;
    std::vector<std::uint8_t> m_literal;
};
