#include "platform/kit/codecs/tiff/KitTiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/base/ProgressPulse.h"
#include "platform/base/SizeLimits.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/tiff/KitTiffBandDecoder.h"
#include "platform/kit/codecs/tiff/KitTiffDirectoryChain.h"

namespace {

// Largest output a file may expand to, per byte of file: generous for LZW and Deflate.
constexpr std::uint64_t kMaxExpansion = 4096;
// Fax coding squeezes a blank row to one bit, so its bound is in pixels per byte of file: a
// blank A4 page at fine resolution (1728 x 2292 in about 500 bytes) needs some 8000.
constexpr std::uint64_t kMaxFaxPixelsPerByte = 16384;
constexpr std::size_t kBandBytesTarget = 2u << 20;
constexpr std::size_t kStripBytesTarget = 1u << 20;

int SilentHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;  // handled: keep libtiff's default handler from printing
}

// --- reading from a KitSource --------------------------------------------------------------

tmsize_t SourceRead(thandle_t handle, void* buffer, tmsize_t size)
{
    return tmsize_t(static_cast<KitSource*>(handle)->Read(buffer, std::size_t(size)));
}

tmsize_t NoWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t SourceSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<KitSource*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = source->Position();
    else if (whence == SEEK_END)
        base = source->Size();
    const std::uint64_t target = base + offset;
    // Seeking past the end is how libtiff probes; report the position without moving.
    if (target > source->Size())
        return target;
    return source->Seek(target) ? target : toff_t(-1);
}

int NoClose(thandle_t)
{
    return 0;
}

toff_t SourceSize(thandle_t handle)
{
    return static_cast<KitSource*>(handle)->Size();
}

int NoMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TIFFOpenOptions* QuietOptions()
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, SilentHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, SilentHandler, nullptr);
    return options;
}

TiffHandle OpenSource(KitSource& source)
{
    source.Rewind();
    TIFFOpenOptions* options = QuietOptions();
    // Single allocations inside libtiff (strip buffers, tags) stay below the largest picture.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxImagePixels * 4));
    TIFF* tif = TIFFClientOpenExt("source", "rm", &source, SourceRead, NoWrite, SourceSeek, NoClose,
                                  SourceSize, NoMap, NoUnmap, options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tif);
}

struct PageLayout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bitsPerSample = 1, samples = 1, photometric = 0, compression = 1;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
};

PageLayout ReadLayout(TIFF* tif)
{
    PageLayout layout;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &layout.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &layout.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &layout.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &layout.orientation);
    return layout;
}

bool IsFax(std::uint16_t compression)
{
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
           compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

// The page's size against the program's limits and against what the file can hold.
int CheckSize(const PageLayout& layout, int bitsPerPixel, std::uint64_t fileSize)
{
    if (!CheckedPixelCount(layout.width, layout.height))
        return KIT_ERR_TOO_LARGE;
    if (IsFax(layout.compression))
        return std::uint64_t(layout.width) * layout.height > fileSize * kMaxFaxPixelsPerByte ? KIT_ERR_CORRUPT : KIT_OK;
    const std::uint64_t outBytes = (std::uint64_t(layout.width) * bitsPerPixel + 7) / 8 * layout.height;
    return outBytes > fileSize * kMaxExpansion ? KIT_ERR_CORRUPT : KIT_OK;
}

void FillInfo(TIFF* tif, const PageLayout& layout, KitImageInfo& info)
{
    info.width = int(layout.width);
    info.height = int(layout.height);
    info.bitsPerPixel = layout.bitsPerSample * layout.samples;
    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) {
        const auto whole = [](float v) { return std::isfinite(v) && v > 0 ? int(std::min(v + 0.5f, 1e9f)) : 0; };
        info.resolution.x = whole(x);
        info.resolution.y = whole(y);
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    info.resolution.unit = unit;
}

// Opens the file at the page, walking the chain no further; sets error on failure. The tag
// values libtiff reads are charged to the meter once the page's picture is allowed for.
// firstPage, when given, receives the first page's header as opening read it (empty when too
// large).
TiffHandle OpenPage(KitSource& source, int page, int& error, CWorkMeter& meter, KitImageInfo* firstPage = nullptr)
{
    int found = 0;
    std::uint64_t directory = 0, tagBytes = 0, firstTagBytes = 0;
    error = page < 0 || page >= kKitTiffMaxPages ? KIT_ERR_BAD_PARAM
                                                 : KitWalkTiffDirectories(source, page + 1, found, &directory);
    if (error == KIT_OK && found <= page)
        error = KIT_ERR_BAD_PARAM;
    // libtiff reads every tag of the page's directory in full, and of the first on opening.
    if (error == KIT_OK)
        error = KitCheckTiffDirectoryValues(source, directory, &tagBytes);
    if (error == KIT_OK && page > 0 && KitWalkTiffDirectories(source, 1, found, &directory) == KIT_OK)
        error = KitCheckTiffDirectoryValues(source, directory, &firstTagBytes);
    if (error != KIT_OK)
        return nullptr;
    TiffHandle tif = OpenSource(source);
    if (tif && firstPage) {
        const PageLayout first = ReadLayout(tif.get());
        *firstPage = KitImageInfo();
        if (CheckedPixelCount(first.width, first.height))
            FillInfo(tif.get(), first, *firstPage);
    }
    // Opening reads the first directory; libtiff steps to a later one as the walk did.
    if (!tif || (page > 0 && !TIFFSetDirectory(tif.get(), tdir_t(page)))) {
        error = KIT_ERR_CORRUPT;
        return nullptr;
    }
    const PageLayout layout = ReadLayout(tif.get());
    if (CheckedPixelCount(layout.width, layout.height))
        meter.AllowPicture(std::size_t(layout.width) * layout.height);
    if (!meter.Charge(tagBytes + firstTagBytes)) {
        error = KitWorkStopError(meter.Stop());
        return nullptr;
    }
    return tif;
}

// What the RGBA decoder makes of a palette entry (8-bit or 16-bit colour maps).
void ReadColourMap(TIFF* tif, const PageLayout& layout, KitPalette& palette)
{
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    const int count = 1 << std::min<int>(layout.bitsPerSample, 8);
    palette.count = 0;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
        return;
    bool sixteenBit = false;
    for (int i = 0; i < count && !sixteenBit; ++i)
        sixteenBit = red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
    const auto eight = [sixteenBit](std::uint16_t v) { return std::uint8_t(sixteenBit ? v >> 8 : v); };
    palette.count = count;
    for (int i = 0; i < count; ++i)
        palette.entries[i] = {eight(blue[i]), eight(green[i]), eight(red[i]), 0};
}

// Turns decoded RGBA rows into the requested depth.
class RowConverter {
public:
    // colourMap: the page's palette for an 8-bit palette page (first index of equal colours
    // wins), null for grey pages, whose grey value is the index.
    RowConverter(int bitsPerPixel, const KitPalette* colourMap) : m_bits(bitsPerPixel)
    {
        for (int i = colourMap ? colourMap->count - 1 : -1; i >= 0; --i) {
            const KitRgbQuad& e = colourMap->entries[i];
            m_indexOf[Key(e.red, e.green, e.blue)] = std::uint8_t(i);
        }
    }

    void Convert(const std::uint32_t* rgba, std::uint8_t* out, std::uint32_t width) const
    {
        if (m_bits == 24) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t p = rgba[x];
                *out++ = std::uint8_t(TIFFGetR(p));
                *out++ = std::uint8_t(TIFFGetG(p));
                *out++ = std::uint8_t(TIFFGetB(p));
            }
        } else if (m_bits == 8) {
            for (std::uint32_t x = 0; x < width; ++x)
                out[x] = Index(rgba[x]);
        } else {
            std::memset(out, 0, (width + 7) / 8);
            for (std::uint32_t x = 0; x < width; ++x)
                if (TIFFGetR(rgba[x]) < 128)
                    out[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
    }

private:
    static std::uint32_t Key(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

    std::uint8_t Index(std::uint32_t p) const
    {
        if (m_indexOf.empty())
            return std::uint8_t(TIFFGetR(p));
        const auto found = m_indexOf.find(Key(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
        return found == m_indexOf.end() ? 0 : found->second;
    }

    int m_bits;
    std::unordered_map<std::uint32_t, std::uint8_t> m_indexOf;
};

// Which depths a page can be read at.
bool CanReadAt(const PageLayout& layout, int bitsPerPixel)
{
    if (bitsPerPixel == 24)
        return true;
    if (layout.samples != 1)
        return false;
    if (bitsPerPixel == 1)
        return layout.bitsPerSample == 1;
    return layout.photometric == PHOTOMETRIC_PALETTE || layout.photometric == PHOTOMETRIC_MINISBLACK ||
           layout.photometric == PHOTOMETRIC_MINISWHITE;
}

// Rows a band of the RGBA raster holds, from the page's strip or tile height: whole strips
// where those are short, and never more than about kBandBytesTarget of raster. `rowsPerBlock`
// (the vertical chroma subsampling of YCbCr rows read one at a time) divides the band.
std::uint32_t BandRows(TIFF* tif, const PageLayout& layout, bool wholeStrips, std::uint32_t rowsPerBlock = 1)
{
    const std::uint32_t wanted = std::uint32_t(std::max<std::size_t>(1, kBandBytesTarget / (std::size_t(layout.width) * 4)));
    if (!wholeStrips)
        return std::min(layout.height, std::max(rowsPerBlock, wanted / rowsPerBlock * rowsPerBlock));
    std::uint32_t unit = 1;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<std::uint32_t>(unit, 1, layout.height);
    return std::min(layout.height, std::max<std::uint32_t>(unit, wanted / unit * unit));
}

// Pages whose rows libtiff hands out one at a time (strips of contiguous samples), decoded in
// bands of bounded rows however tall a strip is; the RGBA image's own converter turns each
// band's rows into pixels, so the result is the whole-strip decode's. Old-style JPEG hands out
// subsampled YCbCr only in whole blocks of rows, which a row at a time cannot ask for.
bool ReadsByRows(TIFF* tif, const TIFFRGBAImage& img, const PageLayout& layout)
{
    return !TIFFIsTiled(tif) && img.isContig && img.put.contig &&
           !(img.photometric == PHOTOMETRIC_YCBCR && layout.compression == COMPRESSION_OJPEG);
}

// Separate planes of a strip page, other than JPEG (its scans are counted a strip at a time),
// decoded a row at a time: one strip a plane is the common shape, and libtiff's own reader
// would hold every plane of it whole.
bool ReadsPlanesByRows(TIFF* tif, const TIFFRGBAImage& img, const PageLayout& layout)
{
    return !TIFFIsTiled(tif) && !img.isContig && img.put.separate && img.photometric != PHOTOMETRIC_YCBCR &&
           layout.compression != COMPRESSION_JPEG && layout.compression != COMPRESSION_OJPEG;
}

// Rows of one block of subsampled YCbCr samples (1 for other pages): the RGBA converter takes
// whole blocks.
std::uint32_t RowsPerBlock(TIFF* tif, const TIFFRGBAImage& img)
{
    if (img.photometric != PHOTOMETRIC_YCBCR)
        return 1;
    std::uint16_t horizontal = 1, vertical = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &horizontal, &vertical);
    return std::max<std::uint32_t>(vertical, 1);
}

// Where a row of the file lands in the picture. libtiff's RGBA reader, which read every page
// before, turns the transposed orientations (5-8) like their upright twins (1-4): a page is
// flipped, never transposed.
struct RowPlacement {
    bool bottomUp = false;  // the file's first row is the picture's last
    bool mirrored = false;  // each row runs right to left
};

RowPlacement PlacementOf(std::uint16_t orientation)
{
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
    case ORIENTATION_RIGHTTOP:
        return {false, true};
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
        return {true, true};
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT:
        return {true, false};
    default:
        return {};
    }
}

// Converts a band of the file's rows, from `first` on, into their places in the picture.
void PlaceBand(std::uint32_t* raster, std::uint32_t first, std::uint32_t rows, RowPlacement placement,
               const RowConverter& converter, KitPixelBlock& block)
{
    const std::uint32_t width = std::uint32_t(block.width), height = std::uint32_t(block.height);
    for (std::uint32_t y = 0; y < rows; ++y) {
        std::uint32_t* rgba = raster + std::size_t(y) * width;
        if (placement.mirrored)
            std::reverse(rgba, rgba + width);
        const std::uint32_t target = placement.bottomUp ? height - 1 - (first + y) : first + y;
        converter.Convert(rgba, block.pixels.get() + std::size_t(target) * block.RowBytes(), width);
    }
}

// A handle of its own on the page for each plane the converter takes; empty when one fails.
std::vector<TiffHandle> OpenPlanes(KitSource& source, TIFF* tif, const TIFFRGBAImage& img)
{
    std::vector<TiffHandle> planes;
    for (std::size_t i = 0; i < KitTiffBandDecoder::ConvertedPlanes(img).size(); ++i) {
        TiffHandle plane = OpenSource(source);
        if (!plane || !TIFFSetDirectory(plane.get(), TIFFCurrentDirectory(tif)))
            return {};
        planes.push_back(std::move(plane));
    }
    return planes;
}

// Sets up the decoder for the page; the rows of one band. planes: receives the handles the
// decoder reads separate planes through.
std::uint32_t PrepareDecoder(TIFF* tif, KitSource& source, const TIFFRGBAImage& img, const PageLayout& layout,
                             KitTiffBandDecoder& decoder, std::vector<TiffHandle>& planes)
{
    if (layout.compression == COMPRESSION_JPEG)
        decoder.CountJpegScans(source);
    if (ReadsPlanesByRows(tif, img, layout) && !(planes = OpenPlanes(source, tif, img)).empty()) {
        const std::uint32_t band = BandRows(tif, layout, false);
        std::vector<TIFF*> handles;
        for (const TiffHandle& plane : planes)
            handles.push_back(plane.get());
        decoder.ReadPlanesByRows(band, std::move(handles));
        return band;
    }
    if (!ReadsByRows(tif, img, layout))
        return BandRows(tif, layout, true);
    const std::uint32_t rowsPerBlock = RowsPerBlock(tif, img);
    const std::uint32_t band = BandRows(tif, layout, false, rowsPerBlock);
    std::uint32_t rowsPerStrip = layout.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    decoder.ReadByRows(band, std::min(rowsPerStrip, layout.height), rowsPerBlock);
    return band;
}

// What a band may hold beside the picture being filled: a reader holds at most half as much
// again as its 24-bit picture, plus 200 MB, of which the rest of the read keeps some.
constexpr std::uint64_t ReaderBandBound(std::uint64_t pixels)
{
    return pixels * 3 / 2 + (std::uint64_t(160) << 20);
}

// Every page decodes in bands of bounded rows, in the file's own row order; each row is
// flipped into its place in the picture as it lands, so no raster as large as the page is kept.
int DecodePage(TIFF* tif, KitSource& source, const PageLayout& layout, const RowConverter& converter,
               KitPixelBlock& block, CWorkMeter& meter)
{
    char message[1024];
    TIFFRGBAImage img{};
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&img, tif, 1, message))
        return KIT_ERR_UNSUPPORTED;
    img.req_orientation = img.orientation;  // libtiff flips nothing
    const RowPlacement placement = PlacementOf(layout.orientation);
    KitTiffBandDecoder decoder(tif, img, layout.width, meter);
    std::uint32_t band = 0;
    int error = KIT_OK;
    std::vector<std::uint32_t> raster;
    std::vector<TiffHandle> planes;
    try {
        band = PrepareDecoder(tif, source, img, layout, decoder, planes);
        // Strips or tiles decoded whole may be far taller than a band's target: a page in one
        // strip of old-style JPEG holds its whole picture twice over while it is decoded.
        if (decoder.BandBytes(band) > ReaderBandBound(std::uint64_t(layout.width) * layout.height))
            error = KIT_ERR_TOO_LARGE;
        else
            raster.resize(std::size_t(layout.width) * band);
    } catch (const std::bad_alloc&) {
        error = KIT_ERR_MEMORY;
    }
    for (std::uint32_t row = 0; row < layout.height && error == KIT_OK; row += band) {
        const std::uint32_t rows = std::min(band, layout.height - row);
        if ((error = decoder.Decode(raster.data(), row, rows)) != KIT_OK)
            break;
        PlaceBand(raster.data(), row, rows, placement, converter, block);
    }
    TIFFRGBAImageEnd(&img);
    return error;
}

int ReadPage(KitSource& source, int page, int bitsPerPixel, KitPixelBlock& block, KitPalette& palette,
             KitImageInfo* firstPage)
{
    int error = KIT_OK;
    CWorkMeterScope meterScope;
    CWorkMeter& meter = meterScope.Meter();
    TiffHandle tif = OpenPage(source, page, error, meter, firstPage);
    if (!tif)
        return error;
    const PageLayout layout = ReadLayout(tif.get());
    if ((error = CheckSize(layout, bitsPerPixel, source.Size())) != KIT_OK)
        return error;
    if (!CanReadAt(layout, bitsPerPixel))
        return KIT_ERR_UNSUPPORTED;
    if (bitsPerPixel == 1) {
        palette.count = 2;
        palette.entries[0] = {255, 255, 255, 0};
        palette.entries[1] = {0, 0, 0, 0};
    } else if (bitsPerPixel == 8) {
        if (layout.photometric == PHOTOMETRIC_PALETTE)
            ReadColourMap(tif.get(), layout, palette);
        else
            palette.SetGreyRamp(256);
    }
    if (!block.Allocate(int(layout.width), int(layout.height), bitsPerPixel))
        return KIT_ERR_MEMORY;
    const bool paletteIndices = bitsPerPixel == 8 && layout.photometric == PHOTOMETRIC_PALETTE;
    const RowConverter converter(bitsPerPixel, paletteIndices ? &palette : nullptr);
    return DecodePage(tif.get(), source, layout, converter, block, meter);
}

// --- writing straight into a KitDestination ---------------------------------------------------

// libtiff's offsets count from where the TIFF starts in the destination.
struct TiffTarget {
    KitDestination& destination;
    std::uint64_t start;
};

tmsize_t NoRead(thandle_t, void*, tmsize_t)
{
    return -1;  // a new file is only written
}

tmsize_t TargetWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    return static_cast<TiffTarget*>(handle)->destination.Write(buffer, std::size_t(size)) ? size : -1;
}

toff_t TargetSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* target = static_cast<TiffTarget*>(handle);
    KitDestination& destination = target->destination;
    std::uint64_t at = target->start + offset;
    if (whence == SEEK_CUR)
        at = destination.Position() + offset;
    else if (whence == SEEK_END)
        at = destination.Size() + offset;
    return at >= target->start && destination.Seek(at) ? at - target->start : toff_t(-1);
}

toff_t TargetSize(thandle_t handle)
{
    auto* target = static_cast<TiffTarget*>(handle);
    return target->destination.Size() - target->start;
}

bool CompressionSuits(int compression, int bitsPerPixel)
{
    if (compression == COMPRESSION_NONE)
        return true;
    if (!TIFFIsCODECConfigured(std::uint16_t(compression)))
        return false;
    switch (compression) {
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return bitsPerPixel == 1;
    case COMPRESSION_JPEG:
        return bitsPerPixel != 1;
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
        return true;
    default:
        return false;
    }
}

// Whole blocks of rows per strip: few calls into libtiff and a short strip table. The codec
// may round the count up (JPEG wants whole blocks of 8 or 16 rows).
std::uint32_t RowsPerStrip(TIFF* tif, int width, int height, int bitsPerPixel)
{
    const std::size_t rowBytes = (std::size_t(width) * bitsPerPixel + 7) / 8;
    const std::size_t wanted = std::clamp<std::size_t>(kStripBytesTarget / rowBytes, 1, std::size_t(height));
    return TIFFDefaultStripSize(tif, std::uint32_t(wanted));
}

void SetPageTags(TIFF* tif, int width, int height, const KitTiffWriteOptions& options)
{
    const int bits = options.bitsPerPixel;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bits == 1 ? 1 : 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(bits == 24 ? 3 : 1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, std::uint16_t(options.compression));
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    if (bits == 1)
        photometric = PHOTOMETRIC_MINISWHITE;
    else if (bits == 8)
        photometric = options.palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_MINISBLACK;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    if (options.compression == COMPRESSION_JPEG && bits == 24) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, RowsPerStrip(tif, width, height, bits));
    if (options.resolution.x > 0 && options.resolution.y > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(options.resolution.x));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(options.resolution.y));
        const int unit = options.resolution.unit;
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, std::uint16_t(unit >= 1 && unit <= 3 ? unit : RESUNIT_NONE));
    }
}

bool WriteColourMap(TIFF* tif, const KitPalette& palette)
{
    std::vector<std::uint16_t> red(256), green(256), blue(256);
    for (int i = 0; i < std::min(palette.count, 256); ++i) {
        red[i] = std::uint16_t(palette.entries[i].red * 257);
        green[i] = std::uint16_t(palette.entries[i].green * 257);
        blue[i] = std::uint16_t(palette.entries[i].blue * 257);
    }
    return TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data()) == 1;
}

bool EncodePage(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                const KitTiffWriteOptions& options)
{
    TiffTarget target{destination, destination.Position()};
    TIFFOpenOptions* openOptions = QuietOptions();
    TIFF* tif = TIFFClientOpenExt("destination", "w", &target, NoRead, TargetWrite, TargetSeek, NoClose, TargetSize,
                                  NoMap, NoUnmap, openOptions);
    TIFFOpenOptionsFree(openOptions);
    if (!tif)
        return false;
    TiffHandle handle(tif);
    SetPageTags(tif, width, height, options);
    if (options.bitsPerPixel == 8 && options.palette && !WriteColourMap(tif, *options.palette))
        return false;
    const std::size_t rowBytes = (std::size_t(width) * options.bitsPerPixel + 7) / 8;
    std::uint32_t stripRows = 0;
    if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &stripRows) || stripRows == 0)
        return false;
    std::vector<std::uint8_t> strip(rowBytes * stripRows);  // libtiff may encode in place
    for (std::uint32_t first = 0, index = 0; first < std::uint32_t(height); first += stripRows, ++index) {
        const std::size_t bytes = rowBytes * std::min(stripRows, std::uint32_t(height) - first);
        std::memcpy(strip.data(), pixels + std::size_t(first) * rowBytes, bytes);
        if (TIFFWriteEncodedStrip(tif, index, strip.data(), tmsize_t(bytes)) < 0)
            return false;
        ProgressPulse();
    }
    if (!TIFFWriteDirectory(tif))
        return false;
    handle.reset();
    return destination.Seek(destination.Size());  // libtiff ends on the header it patched
}

}  // namespace

int KitGetTiffInfo(KitSource& source, int page, KitImageInfo& info)
{
    info = KitImageInfo();
    int error = KIT_OK;
    CWorkMeterScope meter;
    TiffHandle tif = OpenPage(source, page, error, meter.Meter());
    if (!tif)
        return KitFail(error);
    const PageLayout layout = ReadLayout(tif.get());
    if (!CheckedPixelCount(layout.width, layout.height))
        return KitFail(KIT_ERR_TOO_LARGE);
    FillInfo(tif.get(), layout, info);
    return KitFail(KIT_OK);
}

int KitCountTiffPages(KitSource& source, int& count)
{
    return KitFail(KitWalkTiffDirectories(source, kKitTiffMaxPages, count));
}

int KitReadTIFF(KitSource& source, int page, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette,
                KitImageInfo* firstPage)
{
    if (firstPage)
        *firstPage = KitImageInfo();
    block.Release();
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return KitFail(KIT_ERR_BAD_PARAM);
    KitPalette scratch;
    const int error = ReadPage(source, page, bitsPerPixel, block, palette ? *palette : scratch, firstPage);
    if (error != KIT_OK)
        block.Release();
    return KitFail(error);
}

int KitWriteTIFF(KitDestination& destination, const std::uint8_t* pixels, int width, int height,
                 const KitTiffWriteOptions& options)
{
    const int bits = options.bitsPerPixel;
    if (!pixels || !CheckedPixelCount(width, height) || (bits != 1 && bits != 8 && bits != 24) ||
        !CompressionSuits(options.compression, bits))
        return KitFail(KIT_ERR_BAD_PARAM);
    return KitFail(EncodePage(destination, pixels, width, height, options) ? KIT_OK : KIT_ERR_WRITE);
}
