/*
 * Reads a contiguous 16-bit RGB TIFF through libtiff, one scanline at a time, into packed 16-bit
 * R, G, B triples, dropping any samples past the third. A file that opens but has another layout
 * returns NotSixteenBit with no reason, so the caller can fall back. Open, size and decode
 * failures return Failed with why set, and a decode failure also empties rgb.
 */
#include "bench/BenchTiff16.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <tiffio.h>

#include "platform/base/SizeLimits.h"

namespace {

// Output bytes one file byte can decode to, at most (deflate's limit is about 1032).
constexpr std::uint64_t kMaxExpansion = 4096;

// Deleter that closes the TIFF handle on every return path.
struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

}  // namespace

Tiff16Read BenchReadTiff16(const std::string& path, std::vector<std::uint16_t>& rgb, int& width, int& height,
                           std::string& why)
{
    // The warning handler is global to libtiff, so warnings stay off for the rest of the process.
    TIFFSetWarningHandler(nullptr);
    const std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(path.c_str(), "r"));
    if (!tif) {
        why = "not a readable TIFF file";
        return Tiff16Read::Failed;
    }
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 0, samples = 0, planar = 0, photometric = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    // Photometric has no default here, so a missing tag also counts as not RGB. Three or more
    // samples admits RGB with extra channels.
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric) || bits != 16 || samples < 3 ||
        planar != PLANARCONFIG_CONTIG || photometric != PHOTOMETRIC_RGB)
        return Tiff16Read::NotSixteenBit;
    const auto pixels = CheckedPixelCount(w, h);
    const tmsize_t lineBytes = TIFFScanlineSize(tif.get());
    // The scanline must hold at least w * samples 16-bit values, or the copy loop would read past
    // line. For example, w = 100 and samples = 4 needs at least 800 bytes.
    if (!pixels || lineBytes < tmsize_t(w) * samples * 2) {
        why = "the picture's size is not valid";
        return Tiff16Read::Failed;
    }
    // Adding 1 rounds up an odd byte count.
    std::vector<std::uint16_t> line(std::size_t(lineBytes) / 2 + 1);
    // The header's size is not trusted for the allocation: the picture grows row by row as
    // rows actually decode, with room reserved only as far as the file's bytes can go.
    std::error_code error;
    const std::uint64_t fileBytes = std::filesystem::file_size(path, error);
    rgb.clear();
    // Reserves the smaller of the full picture and what the file's bytes could decode to. A
    // 1,000-byte file allows 1000 * 4096 / 2 = 2,048,000 values. If the file size is unreadable,
    // nothing is reserved.
    rgb.reserve(std::min<std::uint64_t>(*pixels * 3, error ? 0 : fileBytes * kMaxExpansion / 2));
    for (std::uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif.get(), line.data(), y, 0) < 0) {
            why = "the TIFF file is damaged or truncated";
            rgb.clear();
            return Tiff16Read::Failed;
        }
        const std::size_t start = rgb.size();
        rgb.resize(start + std::size_t(w) * 3);
        std::uint16_t* out = rgb.data() + start;
        // Copies the first three samples of each pixel and skips the rest.
        for (std::uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[std::size_t(x) * 3 + c] = line[std::size_t(x) * samples + std::size_t(c)];
    }
    width = int(w);
    height = int(h);
    return Tiff16Read::Read;
}
