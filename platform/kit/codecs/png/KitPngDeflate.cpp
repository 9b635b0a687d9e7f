/*
 * Produces the zlib stream of a PNG's picture data from rows of 3 or 4 bytes a pixel. Batches of
 * pieces are compressed in parallel, and each batch is then written strictly in order. Each piece
 * holds up to 64 rows, is filtered, and is raw-deflated by its own compressor, so no piece refers
 * back to another. Every piece but the last ends with a full flush and the last with a finish, so
 * their bytes simply concatenate. Piece Adler-32 sums are joined in order into the trailer, and
 * the header is written by hand before the first piece.
 */
#include "platform/kit/codecs/png/KitPngDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Pieces are fixed by row count rather than by thread count, so scheduling never changes the
// bytes.
constexpr int kRowsPerPiece = 64;
constexpr int kPiecesPerBatch = 32;  // compressed pieces held before they are written
// Level 4 deflates about four times faster than libpng's default of 6 for a file some 3%
// larger on photographic RGBE data.
constexpr int kLevel = 4;

enum Filter : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

// Ties go to left, then up: left 10, up 20 and upLeft 15 give p 15 and distances 5, 5 and 0, so
// upLeft wins.
int Paeth(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
    return pa <= pb && pa <= pc ? left : (pb <= pc ? up : upLeft);
}

// The row filtered one way into out; returns the sum of its bytes read as signed magnitudes.
template <typename Predictor>
std::uint64_t Apply(const std::uint8_t* row, std::size_t bytes, std::uint8_t* out, Predictor predict)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint8_t value = std::uint8_t(row[i] - predict(i));
        out[i] = value;
        // Byte 250 counts as 6 and byte 3 as 3, so small residues of either sign score low.
        sum += value < 128 ? value : 256u - value;
    }
    return sum;
}

// Filters one row with each filter and keeps the one whose bytes, read as signed, sum
// smallest in magnitude, as libpng's adaptive choice does; out gets the filter byte and row.
void FilterRow(const std::uint8_t* row, const std::uint8_t* previous, std::size_t bytes, std::size_t bpp,
               std::vector<std::uint8_t>& trial, std::uint8_t* out)
{
    const std::uint8_t* up = previous;
    std::vector<std::uint8_t> zeros;
    // The first row has no row above; a row of zeros makes Up, Average and Paeth work on zeros as
    // PNG defines.
    if (!up) {
        zeros.assign(bytes, 0);
        up = zeros.data();
    }
    const auto left = [&](std::size_t i) { return i >= bpp ? int(row[i - bpp]) : 0; };
    const auto upLeft = [&](std::size_t i) { return i >= bpp ? int(up[i - bpp]) : 0; };
    // None is written straight into out. Later filters go into trial and are copied only when
    // strictly smaller, so a tie keeps the earlier filter.
    std::uint64_t best = Apply(row, bytes, out + 1, [](std::size_t) { return 0; });
    out[0] = kNone;
    const auto consider = [&](Filter filter, std::uint64_t sum) {
        if (sum < best) {
            best = sum;
            out[0] = filter;
            std::copy(trial.begin(), trial.begin() + std::ptrdiff_t(bytes), out + 1);
        }
    };
    consider(kSub, Apply(row, bytes, trial.data(), left));
    consider(kUp, Apply(row, bytes, trial.data(), [&](std::size_t i) { return int(up[i]); }));
    consider(kAverage, Apply(row, bytes, trial.data(), [&](std::size_t i) { return (left(i) + int(up[i])) / 2; }));
    consider(kPaeth, Apply(row, bytes, trial.data(), [&](std::size_t i) { return Paeth(left(i), int(up[i]), upLeft(i)); }));
}

struct Piece {
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

void MakePiece(const std::uint8_t* pixels, int width, int height, std::size_t stride, std::size_t bpp, int first,
               Piece& piece)
{
    // The last piece may be short: height 150 gives pieces at rows 0, 64 and 128, the last of 22
    // rows.
    const int rows = std::min(kRowsPerPiece, height - first);
    const std::size_t rowBytes = std::size_t(width) * bpp;
    std::vector<std::uint8_t> filtered((rowBytes + 1) * rows), trial(rowBytes);
    for (int r = 0; r < rows; ++r) {
        const int y = first + r;
        // Filters read the unfiltered row above, even across a piece boundary, which lets pieces
        // be made independently.
        FilterRow(pixels + std::size_t(y) * stride, y > 0 ? pixels + std::size_t(y - 1) * stride : nullptr, rowBytes,
                  bpp, trial, filtered.data() + std::size_t(r) * (rowBytes + 1));
    }
    piece.length = uLong(filtered.size());
    piece.adler = adler32(1, filtered.data(), uInt(filtered.size()));
    z_stream z{};
    // windowBits -15 gives raw deflate without header or trailer; those are written once around
    // all pieces.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // A single deflate call must consume all input, so the buffer is sized to the bound with spare
    // room for the flush marker.
    piece.deflated.resize(deflateBound(&z, piece.length) + 16);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = piece.deflated.data();
    z.avail_out = uInt(piece.deflated.size());
    const bool last = first + rows == height;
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
    const int pieceCount = (height + kRowsPerPiece - 1) / kRowsPerPiece;
    uLong adler = 1;
    std::vector<Piece> batch(kPiecesPerBatch);
    // At most 32 pieces are held at once, which bounds memory. The first failed piece or write
    // stops the stream, leaving it partial.
    for (int start = 0; start < pieceCount; start += kPiecesPerBatch) {
        const int count = std::min(kPiecesPerBatch, pieceCount - start);
#pragma omp parallel for schedule(dynamic, 1)
        for (int i = 0; i < count; ++i) {
            batch[i] = Piece();
            MakePiece(pixels, width, height, stride, bytesPerPixel, (start + i) * kRowsPerPiece, batch[i]);
        }
        for (int i = 0; i < count; ++i) {
            if (!batch[i].ok || !write(batch[i].deflated.data(), batch[i].deflated.size()))
                return false;
            adler = adler32_combine(adler, batch[i].adler, z_off_t(batch[i].length));
        }
    }
    const std::uint8_t trailer[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                                     std::uint8_t(adler)};
    return write(trailer, 4);
}
