/*
 * Builds the zlib stream of a PNG's image data in parallel. Rows are cut into 64-row pieces, and
 * each piece is filtered and raw-deflated on its own. The pieces are written in order between a
 * fixed header and an Adler-32 trailer, which is combined from each piece's checksum. Work runs 32
 * pieces at a time, so only one batch of compressed pieces is held in memory. The write callback
 * gets every byte, and the first false from it or any failed piece stops the call.
 */
#include "platform/kit/KitPngDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRowsPerPiece = 64;
constexpr int kPiecesPerBatch = 32;  // compressed pieces held before they are written
constexpr int kLevel = 6;            // libpng's default

// Values 0 to 4 are the PNG filter types, written as each row's filter byte.
enum Filter : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

std::uint8_t Predict(int filter, int left, int up, int upLeft)
{
    switch (filter) {
    case kSub: return std::uint8_t(left);
    case kUp: return std::uint8_t(up);
    // Truncating division; both values are 0 to 255, so this is the PNG average.
    case kAverage: return std::uint8_t((left + up) / 2);
    case kPaeth: {
        const int p = left + up - upLeft;
        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
        // On a tie Paeth prefers left, then up.
        return std::uint8_t(pa <= pb && pa <= pc ? left : (pb <= pc ? up : upLeft));
    }
    default: return 0;
    }
}

// Filters one row with each filter and keeps the one whose bytes, read as signed, sum
// smallest in magnitude; out gets the filter byte and the filtered row.
void FilterRow(const std::uint8_t* row, const std::uint8_t* previous, std::size_t bytes, int bpp,
               std::vector<std::uint8_t>& trial, std::uint8_t* out)
{
    std::uint64_t best = UINT64_MAX;
    for (int filter = kNone; filter <= kPaeth; ++filter) {
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const int left = i >= std::size_t(bpp) ? row[i - bpp] : 0;
            const int up = previous ? previous[i] : 0;
            const int upLeft = previous && i >= std::size_t(bpp) ? previous[i - bpp] : 0;
            const std::uint8_t value = std::uint8_t(row[i] - Predict(filter, left, up, upLeft));
            trial[i] = value;
            // A byte read as signed counts by its magnitude: 250 counts 6 and 3 counts 3. The
            // strict comparison below keeps the lower-numbered filter on ties.
            sum += value < 128 ? value : 256 - value;
        }
        if (sum < best) {
            best = sum;
            out[0] = std::uint8_t(filter);
            std::copy(trial.begin(), trial.begin() + std::ptrdiff_t(bytes), out + 1);
        }
    }
}

struct Piece {
    std::vector<std::uint8_t> deflated;
    // Checksum and length of the filtered, uncompressed bytes, kept for adler32_combine in the
    // caller.
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

void MakePiece(const std::uint8_t* pixels, int width, int height, std::size_t stride, int bpp, int first, Piece& piece)
{
    // The last piece may be short: a height of 150 gives pieces of 64, 64 and 22 rows.
    const int rows = std::min(kRowsPerPiece, height - first);
    const std::size_t rowBytes = std::size_t(width) * bpp;
    std::vector<std::uint8_t> filtered((rowBytes + 1) * rows), trial(rowBytes);
    for (int r = 0; r < rows; ++r) {
        const int y = first + r;
        // The previous row is the image's own, even across piece boundaries, because all pieces
        // decode as one stream; only row 0 filters against nothing.
        FilterRow(pixels + std::size_t(y) * stride, y > 0 ? pixels + std::size_t(y - 1) * stride : nullptr, rowBytes,
                  bpp, trial, filtered.data() + std::size_t(r) * (rowBytes + 1));
    }
    piece.length = uLong(filtered.size());
    piece.adler = adler32(1, filtered.data(), uInt(filtered.size()));
    z_stream z{};
    // Window bits of -15 make raw deflate with no header or trailer, so the pieces can be joined
    // inside one zlib stream.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // deflateBound plus slack lets a single deflate call take the whole piece; ok also demands
    // that all input was consumed.
    piece.deflated.resize(deflateBound(&z, piece.length) + 16);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = piece.deflated.data();
    z.avail_out = uInt(piece.deflated.size());
    const bool last = first + rows == height;
    // Z_FULL_FLUSH ends a piece byte-aligned with no back-references into it, so the next piece's
    // data can follow directly; only the last piece finishes the stream.
    const int result = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    piece.ok = (last ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0;
    piece.deflated.resize(piece.deflated.size() - z.avail_out);
    deflateEnd(&z);
}

}  // namespace

bool KitDeflatePngRows(const std::uint8_t* pixels, int width, int height, std::size_t stride, int bytesPerPixel,
                       const std::function<bool(const std::uint8_t*, std::size_t)>& write)
{
    static const std::uint8_t kHeader[2] = {0x78, 0x9C};
    if (!write(kHeader, 2))
        return false;
    // Pieces rounded up: a height of 150 gives 3.
    const int pieceCount = (height + kRowsPerPiece - 1) / kRowsPerPiece;
    uLong adler = 1;
    std::vector<Piece> batch(kPiecesPerBatch);
    for (int start = 0; start < pieceCount; start += kPiecesPerBatch) {
        const int count = std::min(kPiecesPerBatch, pieceCount - start);
#pragma omp parallel for schedule(dynamic, 1)
        for (int i = 0; i < count; ++i) {
            // Clears what the slot held from the previous batch before it is refilled.
            batch[i] = Piece();
            MakePiece(pixels, width, height, stride, bytesPerPixel, (start + i) * kRowsPerPiece, batch[i]);
        }
        for (int i = 0; i < count; ++i) {
            if (!batch[i].ok || !write(batch[i].deflated.data(), batch[i].deflated.size()))
                return false;
            // Pieces are combined in image order, matching the order of the bytes written.
            adler = adler32_combine(adler, batch[i].adler, z_off_t(batch[i].length));
        }
    }
    // The trailer is the combined checksum, most significant byte first.
    const std::uint8_t trailer[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                                     std::uint8_t(adler)};
    return write(trailer, 4);
}
