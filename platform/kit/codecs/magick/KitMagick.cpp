#include "platform/kit/codecs/magick/KitMagick.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/SizeLimits.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/KitRasterHeader.h"
#include "platform/kit/codecs/bmp/KitBmp.h"
#include "platform/kit/codecs/emf/KitEmfRenderer.h"
#include "platform/kit/codecs/magick/KitMagickMeter.h"
#include "platform/kit/codecs/magick/MagickLibrary.h"
#include "platform/kit/codecs/wmf/KitWmfBitmap.h"
#include "platform/kit/codecs/wmf/KitWmfWork.h"
#include "platform/kit/pixels/KitQuantize.h"

namespace {

// Files larger than this are not taken into memory for decoding.
constexpr std::uint64_t kMaxFileBytes = 1u << 30;
// Run-length coding packs at most a few hundred pixels into a byte; a header promising far
// more than this per byte of file is hostile, and is refused before any pixel is allocated.
constexpr std::uint64_t kMaxPixelsPerByte = 4096;
// A reader may hold at most half as much again as the 24-bit picture it delivers, plus 200 MB.
constexpr std::uint64_t ReaderPeakBound(std::uint64_t pixels)
{
    constexpr std::uint64_t kPictureBytesPerPixel = 3;
    constexpr std::uint64_t kFixedAllowance = std::uint64_t(200) << 20;
    return pixels * kPictureBytesPerPixel * 3 / 2 + kFixedAllowance;
}
// What the library holds a pixel: its pixel cache entry and colour-map index.
constexpr std::uint64_t kMagickBytesPerPixel = sizeof(PixelPacket) + sizeof(IndexPacket);

}  // namespace

bool KitInitialiseMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const MagickLibrary* gm = Magick();
        if (!gm)
            return;
        gm->InitializeMagick(nullptr);
        gm->SetMagickResourceLimit(WidthResource, kMaxImageSide);
        gm->SetMagickResourceLimit(HeightResource, kMaxImageSide);
        gm->SetMagickResourceLimit(PixelsResource, magick_int64_t(kMaxImagePixels));
        gm->SetMagickResourceLimit(DiskResource, 0);  // no pixel cache spilled to disk
        KitMagickMeter::InstallMonitor();
    });
    return Magick() != nullptr;
}

namespace {

const char* MagickName(int format)
{
    switch (format) {
    case KIT_FORMAT_BMP: return "BMP";
    case KIT_FORMAT_PCX: return "PCX";
    case KIT_FORMAT_WBMP: return "WBMP";
    case KIT_FORMAT_PCD: return "PCD";
    case KIT_FORMAT_WMF: return "WMF";
    default: return nullptr;
    }
}

struct ImageDeleter {
    void operator()(Image* image) const { Magick()->DestroyImage(image); }
};
using ImageHandle = std::unique_ptr<Image, ImageDeleter>;

struct InfoDeleter {
    void operator()(ImageInfo* info) const { Magick()->DestroyImageInfo(info); }
};
using InfoHandle = std::unique_ptr<ImageInfo, InfoDeleter>;

// Exception state that is always released.
class Exception {
public:
    Exception() { Magick()->GetExceptionInfo(&m_info); }
    ~Exception() { Magick()->DestroyExceptionInfo(&m_info); }
    ExceptionInfo* operator&() { return &m_info; }
    bool Failed() const { return m_info.severity >= ErrorException; }

private:
    ExceptionInfo m_info;
};

// pictureName: the name the library gives the picture in its reports (KitMagickMeter.h).
InfoHandle InfoFor(const char* magick, const std::string& pictureName = "picture")
{
    InfoHandle info(Magick()->CloneImageInfo(nullptr));
    // The prefix fixes the coder; GraphicsMagick would otherwise guess from the bytes.
    std::snprintf(info->filename, sizeof info->filename, "%s:%s", magick, pictureName.c_str());
    std::snprintf(info->magick, sizeof info->magick, "%s", magick);
    // Metafiles render at their natural size on a 96 dpi screen, as Windows draws them.
    if (std::strcmp(magick, "WMF") == 0)
        Magick()->CloneString(&info->density, "96x96");
    return info;
}

// Whether the file in memory, the library's own copy of the picture and the block it is
// exported to stay within a reader's memory bound.
bool MagickFitsMemory(std::uint64_t fileBytes, std::uint64_t pixels, int bitsPerPixel)
{
    const std::uint64_t held = fileBytes + pixels * kMagickBytesPerPixel + (pixels * std::uint64_t(bitsPerPixel) + 7) / 8;
    return held <= ReaderPeakBound(pixels);
}

// The size a PCX header gives, and the bytes its run-length coding expands to: every line of
// every plane, as long as the header says a line is (which may be far longer than the picture
// is wide). The library's ping of a PCX decodes every line, as its read does, with no report of
// its progress, so both are checked from the header before the ping.
struct PcxHeader {
    std::uint64_t pixels = 0;
    std::uint64_t decodedBytes = 0;
};

std::optional<PcxHeader> ReadPcxHeader(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 128 || bytes[0] != 0x0A)
        return std::nullopt;
    const auto field = [&bytes](std::size_t at) { return int(bytes[at]) | int(bytes[at + 1]) << 8; };
    const int width = field(8) - field(4) + 1, height = field(10) - field(6) + 1;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const std::uint64_t planes = std::max<std::uint64_t>(bytes[65], 1), lineBytes = std::uint64_t(field(66));
    return PcxHeader{std::uint64_t(width) * std::uint64_t(height), lineBytes * planes * std::uint64_t(height)};
}

// A Photo CD overview (an index of a disc's pictures) is walked thumbnail by thumbnail with the
// library's progress reports turned off, once to measure it and again to read it, and then
// laid out as a sheet. A disc holds about a hundred pictures; an overview claiming more, or
// more than its file holds, is refused from its header. A kit error code.
int CheckPcdOverview(const std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t kSectorBytes = 0x800, kThumbnailBytes = 192 * 128 * 3 / 2;
    constexpr std::size_t kMaxThumbnails = 100;
    static const char kOverviewKey[] = "PCD_OPA";
    if (bytes.size() < 3 * kSectorBytes || std::memcmp(bytes.data(), kOverviewKey, sizeof kOverviewKey - 1) != 0)
        return KIT_OK;
    const std::size_t thumbnails = std::size_t(bytes[10]) << 8 | bytes[11];
    if (thumbnails > kMaxThumbnails)
        return KIT_ERR_UNSUPPORTED;
    return 2 * kSectorBytes + thumbnails * kThumbnailBytes > bytes.size() ? KIT_ERR_CORRUPT : KIT_OK;
}

// Whether a picture of `pixels` backed by the file's bytes may be decoded; a kit error code.
int CheckDataSizedPicture(std::uint64_t fileBytes, std::uint64_t pixels, int bitsPerPixel)
{
    if (pixels > fileBytes * kMaxPixelsPerByte)
        return KIT_ERR_CORRUPT;
    return MagickFitsMemory(fileBytes, pixels, bitsPerPixel) ? KIT_OK : KIT_ERR_TOO_LARGE;
}

// Pings the file for its size, checks the size, then decodes it, its work counted on the meter.
int Decode(const std::vector<std::uint8_t>& bytes, const char* magick, int bitsPerPixel, CWorkMeter& meter,
           ImageHandle& image)
{
    KitMagickMeter metered(meter);
    InfoHandle info = InfoFor(magick, metered.PictureName());
    Exception exception;
    // Metafiles and Photo CD images have their own sizes; the others must be backed by data.
    const bool metafile = std::strcmp(magick, "WMF") == 0;
    const bool sizedByData = !metafile && std::strcmp(magick, "PCD") != 0;
    if (std::strcmp(magick, "PCD") == 0) {
        if (const int error = CheckPcdOverview(bytes))
            return error;
    }
    std::uint64_t unreportedWork = 0;  // charged for the ping and again for the read
    if (std::strcmp(magick, "PCX") == 0) {
        if (const auto declared = ReadPcxHeader(bytes)) {
            if (const int error = CheckDataSizedPicture(bytes.size(), declared->pixels, bitsPerPixel))
                return error;
            meter.AllowPicture(declared->pixels);
            unreportedWork = declared->decodedBytes;
        }
    }
    if (!meter.Charge(unreportedWork))
        return KitWorkStopError(meter.Stop());
    // The library measures a metafile by playing its records.
    if (metafile && !meter.Charge(KitWmfWork(bytes.data(), bytes.size())))
        return KitWorkStopError(meter.Stop());
    ImageHandle header(Magick()->PingBlob(info.get(), bytes.data(), bytes.size(), &exception));
    if (meter.Stopped())
        return KitWorkStopError(meter.Stop());
    if (!header)
        return KIT_ERR_CORRUPT;
    const auto pixels = CheckedPixelCount(std::int64_t(header->columns), std::int64_t(header->rows));
    if (!pixels)
        return KIT_ERR_TOO_LARGE;
    if (sizedByData) {
        if (const int error = CheckDataSizedPicture(bytes.size(), *pixels, bitsPerPixel))
            return error;
    }
    if (!sizedByData && *pixels > kKitMaxMetafilePixels)
        return KIT_ERR_TOO_LARGE;
    meter.AllowPicture(*pixels);
    // The drawing plays every record again, now onto the picture.
    if (metafile && !meter.Charge(KitWmfWork(bytes.data(), bytes.size(), int(header->columns), int(header->rows))))
        return KitWorkStopError(meter.Stop());
    if (!meter.Charge(unreportedWork))
        return KitWorkStopError(meter.Stop());
    header.reset();
    metered.ChargePassesOf(*pixels);
    image.reset(Magick()->BlobToImage(info.get(), bytes.data(), bytes.size(), &exception));
    if (meter.Stopped()) {
        image.reset();
        return KitWorkStopError(meter.Stop());
    }
    if (!image)
        return KIT_ERR_CORRUPT;
    if (!CheckedPixelCount(std::int64_t(image->columns), std::int64_t(image->rows)))
        return KIT_ERR_TOO_LARGE;
    return KIT_OK;
}

int ReadWhole(KitSource& source, std::vector<std::uint8_t>& bytes)
{
    if (source.Size() == 0 || source.Size() > kMaxFileBytes)
        return source.Size() == 0 ? KIT_ERR_READ : KIT_ERR_TOO_LARGE;
    bytes.resize(std::size_t(source.Size()));
    source.Rewind();
    if (source.Read(bytes.data(), bytes.size()) != bytes.size())
        return KIT_ERR_READ;
    source.Rewind();
    return KIT_OK;
}

// A metafile that is one bitmap at its own size, read as the bitmap; false for any other.
bool ReadSoleBitmap(std::vector<std::uint8_t>& bytes, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette,
                    int& error)
{
    const std::vector<std::uint8_t> bmp = KitWmfSoleBitmap(bytes.data(), bytes.size());
    if (bmp.empty())
        return false;
    auto source = KitSource::FromMemory(bmp.data(), bmp.size());
    KitImageInfo info;
    if (KitGetBmpInfo(*source, info) != KIT_OK || !KitPlainBmpReads(*source, bitsPerPixel))
        return false;
    const auto pixels = CheckedPixelCount(info.width, info.height);
    source->Rewind();
    std::vector<std::uint8_t>().swap(bytes);  // the metafile's copy is no longer needed
    error = !pixels || *pixels > kKitMaxMetafilePixels ? KIT_ERR_TOO_LARGE
                                                        : KitReadPlainBMP(*source, bitsPerPixel, block, palette);
    return true;
}

// A BMP too large for the library's pixel cache is read by the kit when the kit knows its
// layout, and refused otherwise.
bool BmpNeedsPlainReader(KitSource& source, int bitsPerPixel)
{
    KitImageInfo info;
    source.Rewind();
    const bool known = KitGetBmpInfo(source, info) == KIT_OK;
    source.Rewind();
    const auto pixels = CheckedPixelCount(info.width, info.height);
    return known && pixels && !MagickFitsMemory(source.Size(), *pixels, bitsPerPixel);
}

int ExportRgb(Image* image, std::uint8_t* rgb)
{
    Exception exception;
    const bool ok = Magick()->DispatchImage(image, 0, 0, image->columns, image->rows, "RGB", CharPixel, rgb, &exception);
    return ok ? KIT_OK : KIT_ERR_CORRUPT;
}

bool HasColourMap(const Image* image, int maxColours)
{
    return image->storage_class == PseudoClass && image->colormap && image->colors > 0 &&
           image->colors <= unsigned(maxColours);
}

void CopyColourMap(const Image* image, KitPalette& palette)
{
    palette.count = int(image->colors);
    for (int i = 0; i < palette.count; ++i) {
        const PixelPacket& c = image->colormap[i];
        palette.entries[i] = {ScaleQuantumToChar(c.blue), ScaleQuantumToChar(c.green), ScaleQuantumToChar(c.red), 0};
    }
}

// Colour-map indices one row at a time, packed to 1 bit or one byte a pixel.
int ExportIndices(Image* image, int bitsPerPixel, KitPixelBlock& block)
{
    Exception exception;
    const long width = long(image->columns);
    for (long y = 0; y < long(image->rows); ++y) {
        if (!Magick()->AcquireImagePixels(image, 0, y, image->columns, 1, &exception))
            return KIT_ERR_CORRUPT;
        const IndexPacket* indexes = Magick()->AccessImmutableIndexes(image);
        if (!indexes)
            return KIT_ERR_CORRUPT;
        std::uint8_t* out = block.pixels.get() + std::size_t(y) * block.RowBytes();
        if (bitsPerPixel == 8) {
            for (long x = 0; x < width; ++x)
                out[x] = std::uint8_t(indexes[x]);
        } else {
            std::memset(out, 0, block.RowBytes());
            for (long x = 0; x < width; ++x)
                if (indexes[x])
                    out[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
    }
    return KIT_OK;
}

int ReadAt(Image* image, int bitsPerPixel, KitPixelBlock& block, KitPalette& palette)
{
    const int width = int(image->columns), height = int(image->rows);
    if (bitsPerPixel == 1 && !HasColourMap(image, 2))
        return KIT_ERR_UNSUPPORTED;
    if (!block.Allocate(width, height, bitsPerPixel))
        return KIT_ERR_MEMORY;
    if (bitsPerPixel == 24)
        return ExportRgb(image, block.pixels.get());
    if (HasColourMap(image, 256)) {
        CopyColourMap(image, palette);
        return ExportIndices(image, bitsPerPixel, block);
    }
    // A true-colour file asked for at 8 bits is reduced to a palette.
    KitPixelBlock rgb;
    if (!rgb.Allocate(width, height, 24))
        return KIT_ERR_MEMORY;
    if (const int error = ExportRgb(image, rgb.pixels.get()))
        return error;
    if (!KitQuantizeTo8(rgb.pixels.get(), width, height, rgb.RowBytes(), 256, palette.entries.data(), &palette.count,
                        block.pixels.get(), block.RowBytes()))
        return KitGetLastError() ? KitGetLastError() : KIT_ERR_MEMORY;
    return KIT_OK;
}

// A 24-bit image for the writer, expanded through the palette when the pixels are indices.
std::vector<std::uint8_t> RgbRows(const std::uint8_t* pixels, int width, int height, const KitMagickWriteOptions& options)
{
    if (options.bitsPerPixel == 24)
        return std::vector<std::uint8_t>(pixels, pixels + std::size_t(width) * height * 3);
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        const KitRgbQuad& e = options.palette->entries[pixels[i]];
        rgb[i * 3] = e.red, rgb[i * 3 + 1] = e.green, rgb[i * 3 + 2] = e.blue;
    }
    return rgb;
}

}  // namespace

int KitReadMagick(KitSource& source, int format, int bitsPerPixel, KitPixelBlock& block, KitPalette* palette)
{
    block.Release();
    const char* magick = MagickName(format);
    if (!magick || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24))
        return KitFail(KIT_ERR_BAD_PARAM);
    if (format == KIT_FORMAT_BMP && BmpNeedsPlainReader(source, bitsPerPixel)) {
        if (!KitPlainBmpReads(source, bitsPerPixel))
            return KitFail(KIT_ERR_TOO_LARGE);
        return KitFail(KitReadPlainBMP(source, bitsPerPixel, block, palette));
    }
    std::vector<std::uint8_t> bytes;
    int error = ReadWhole(source, bytes);
    if (error == KIT_OK && format == KIT_FORMAT_WMF && ReadSoleBitmap(bytes, bitsPerPixel, block, palette, error)) {
        if (error != KIT_OK)
            block.Release();
        return KitFail(error);
    }
    if (error == KIT_OK && !KitInitialiseMagick())
        error = KIT_ERR_UNSUPPORTED;
    CWorkMeterScope scope;
    ImageHandle image;
    if (error == KIT_OK)
        error = Decode(bytes, magick, bitsPerPixel, scope.Meter(), image);
    KitPalette scratch;
    if (error == KIT_OK)
        error = ReadAt(image.get(), bitsPerPixel, block, palette ? *palette : scratch);
    if (error != KIT_OK)
        block.Release();
    return KitFail(error);
}

int KitWriteMagick(KitDestination& destination, int format, const std::uint8_t* pixels, int width, int height,
                   const KitMagickWriteOptions& options)
{
    const char* magick = MagickName(format);
    const bool indexed = options.bitsPerPixel == 8 && options.palette;
    if (!pixels || !magick || format == KIT_FORMAT_PCD || format == KIT_FORMAT_WMF || !CheckedPixelCount(width, height) ||
        (options.bitsPerPixel != 24 && !indexed))
        return KitFail(KIT_ERR_BAD_PARAM);
    if (format == KIT_FORMAT_BMP) {  // the kit's own writer: GraphicsMagick's took many times longer
        const std::vector<std::uint8_t> rgb = indexed ? RgbRows(pixels, width, height, options) : std::vector<std::uint8_t>();
        return KitWriteBMP(destination, indexed ? rgb.data() : pixels, width, height, options.resolution);
    }
    if (!KitInitialiseMagick())
        return KitFail(KIT_ERR_UNSUPPORTED);
    const std::vector<std::uint8_t> rgb = RgbRows(pixels, width, height, options);
    Exception exception;
    ImageHandle image(Magick()->ConstituteImage(width, height, "RGB", CharPixel, rgb.data(), &exception));
    if (!image)
        return KitFail(KIT_ERR_MEMORY);
    InfoHandle info = InfoFor(magick);
    std::snprintf(image->magick, sizeof image->magick, "%s", magick);
    std::snprintf(image->filename, sizeof image->filename, "%s", info->filename);
    std::size_t length = 0;
    void* blob = Magick()->ImageToBlob(info.get(), image.get(), &length, &exception);
    if (!blob)
        return KitFail(KIT_ERR_WRITE);
    const bool ok = destination.Write(blob, length);
    Magick()->MagickFree(blob);
    return KitFail(ok ? KIT_OK : KIT_ERR_WRITE);
}
