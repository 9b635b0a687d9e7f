// Loading and saving CBitmapImage in every ImageFileType through the kit's codecs.

#include "image/BitmapImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/ReaderDoor.h"
#include "platform/base/SizeLimits.h"
#include "platform/kit/KitError.h"
#include "platform/kit/KitFinalRows.h"
#include "platform/kit/codecs/KitDetect.h"
#include "platform/kit/codecs/KitRasterHeader.h"
#include "platform/kit/codecs/emf/KitEmf.h"
#include "platform/kit/codecs/exif/KitExif.h"
#include "platform/kit/codecs/jpeg/KitJpeg.h"
#include "platform/kit/codecs/magick/KitMagick.h"
#include "platform/kit/codecs/png/KitPng.h"
#include "platform/kit/codecs/psd/KitPsd.h"
#include "platform/kit/codecs/tga/KitTga.h"
#include "platform/kit/codecs/tiff/KitTiff.h"
#include "platform/kit/codecs/wmf/KitWmfWriter.h"
#include "platform/kit/io/KitSource.h"
#include "platform/kit/pixels/KitPalette.h"
#include "platform/kit/pixels/KitQuantize.h"

namespace {

// Marker code that ReadJpeg matches when it keeps an EXIF segment and that WriteFile hands back to
// the JPEG writer, so both directions use the same segment kind.
constexpr int kJpegApp1 = 0xE1;
// The largest picture a TIFF's aspect correction may grow to.
constexpr std::int64_t kMaxAspectCorrectedPixels = std::int64_t(1) << 26;

// Gives only the base type of a detected format. RefineType picks the 8-bit and 1-bit variants
// afterwards, and an unknown format gives IMAGE_AUTO, which tells DetectSourceType to fall back on
// the extension.
int TypeOfFormat(int format)
{
    switch (format) {
    case KIT_FORMAT_BMP: return IMAGE_BMP;
    case KIT_FORMAT_JPEG: return IMAGE_JPEG;
    case KIT_FORMAT_PNG: return IMAGE_PNG;
    case KIT_FORMAT_PCX: return IMAGE_PCX;
    case KIT_FORMAT_TIFF: return IMAGE_TIFF;
    case KIT_FORMAT_WMF: return IMAGE_WMF;
    case KIT_FORMAT_EMF: return IMAGE_EMF;
    case KIT_FORMAT_PSD: return IMAGE_PSD;
    case KIT_FORMAT_WBMP: return IMAGE_WBMP;
    case KIT_FORMAT_TGA: return IMAGE_TGA;
    case KIT_FORMAT_PCD: return IMAGE_PCD;
    default: return IMAGE_AUTO;
    }
}

// The 8-bit or 1-bit variant of a base type, from the header of the file.
int RefineType(KitSource& source, int type)
{
    KitImageInfo info;
    // Detection may have left the source anywhere, so each header read starts from the beginning.
    // Any header that cannot be read keeps the base type, so the file is still read as 24-bit.
    source.Rewind();
    switch (type) {
    case IMAGE_BMP:
        if (KitGetBmpInfo(source, info) != KIT_OK)
            return type;
        // For example, a 1-bit BMP gives IMAGE_BMP_1, a 4- or 8-bit BMP gives IMAGE_BMP_8, and 16
        // bits or more keep IMAGE_BMP.
        return info.bitsPerPixel == 1 ? IMAGE_BMP_1 : (info.bitsPerPixel <= 8 ? IMAGE_BMP_8 : type);
    case IMAGE_JPEG:
        return KitGetJpegInfo(source, info) == KIT_OK && info.bitsPerPixel <= 8 ? IMAGE_JPEG_GREY : type;
    case IMAGE_PNG:
        if (KitGetPngHeader(source, info) != KIT_OK)
            return type;
        // Colour type 3 is the PNG standard's palette type, so a 1-bit palette PNG becomes
        // IMAGE_PNG_8. Only a 1-bit PNG of another colour type reaches IMAGE_PNG_1 on the next
        // line.
        if (info.bitsPerPixel <= 8 && info.pngColorType == 3)
            return IMAGE_PNG_8;
        return info.bitsPerPixel == 1 ? IMAGE_PNG_1 : type;
    case IMAGE_PCX:
        return KitGetPcxInfo(source, info) == KIT_OK && info.bitsPerPixel <= 8 ? IMAGE_PCX_8 : type;
    case IMAGE_TIFF:
        // The directory's entries alone: libtiff opens the file once, for the read.
        if (KitGetTiffFirstPageBits(source, info.bitsPerPixel) != KIT_OK)
            return type;
        return info.bitsPerPixel == 1 ? IMAGE_TIFF_1 : (info.bitsPerPixel <= 8 ? IMAGE_TIFF_8 : type);
    case IMAGE_PSD: {
        KitPsdInfo psd;
        if (KitGetPsdHeader(source, psd) != KIT_OK)
            return type;
        const int mode = psd.colorMode;
        // These four colour modes are read as 8-bit indices. Every other mode keeps IMAGE_PSD and
        // is read as RGB.
        const bool indexedLike = mode == KIT_PSD_BITMAP || mode == KIT_PSD_GRAYSCALE || mode == KIT_PSD_INDEXED ||
                                 mode == KIT_PSD_DUOTONE;
        return indexedLike ? IMAGE_PSD_8 : type;
    }
    case IMAGE_TGA:
        return KitGetTgaInfo(source, info) == KIT_OK && info.bitsPerPixel <= 8 ? IMAGE_TGA_8 : type;
    default:
        return type;
    }
}

// DecodeFrom uses this to decide whether the page number asked for is recorded on the picture.
bool IsTiffType(int type)
{
    return type == IMAGE_TIFF || type == IMAGE_TIFF_8 || type == IMAGE_TIFF_1;
}

int ClampToInt(double value)
{
    // The negated test also catches NaN, which fails every comparison, so NaN gives 0 and does not
    // reach the int conversion.
    if (!(value > 0))
        return 0;
    return value >= 2147483647.0 ? 2147483647 : int(value);
}

// A resolution of the image as the per-metre value BMP and PNG store: the inverse of the readers.
int PerMetre(int value, int unit)
{
    // For example, 300 per inch gives round(300 / 0.0254) = 11811 per metre, and 300 per cm gives
    // 30000. The product is formed in double, so a large value saturates in ClampToInt instead of
    // overflowing an int.
    if (unit == RES_UNIT_INCH)
        return ClampToInt(std::round(value / 0.0254));
    return ClampToInt(double(value) * 100.0);
}

// An 8-bit read of a true-colour PNG or TIFF: the colours reduced to a palette, as the
// GraphicsMagick readers do.
int ReadQuantised(KitSource& source, int type, int page, KitPixelBlock& block, KitPalette& palette,
                  KitImageInfo& header)
{
    // The failed 8-bit read has already consumed the source, so the source is rewound and read
    // again in full at 24 bits. The colours are then reduced into the block's own 8-bit buffer,
    // with a palette of at most kKitPaletteSize entries.
    KitPixelBlock rgb;
    source.Rewind();
    const int error = type == IMAGE_PNG_8 ? KitReadPNG(source, 24, rgb, nullptr, &header)
                                          : KitReadTIFF(source, page, 24, rgb, nullptr, &header);
    if (error != KIT_OK)
        return error;
    if (!block.Allocate(rgb.width, rgb.height, 8))
        return KitFail(KIT_ERR_MEMORY);
    if (!KitQuantizeTo8(rgb.pixels.get(), rgb.width, rgb.height, rgb.RowBytes(), kKitPaletteSize,
                        palette.entries.data(), &palette.count, block.pixels.get(), block.RowBytes())) {
        // Releasing the block makes the caller see an empty block, and DecodeFrom treats an empty
        // block as a failed read whatever code comes back.
        block.Release();
        return KitFail(KitGetLastError() != KIT_OK ? KitGetLastError() : KIT_ERR_MEMORY);
    }
    return KitFail(KIT_OK);
}

// Reads the pixels of one type; the kit's error code. header receives the PNG or TIFF header
// the read met on its way (the first page's for a TIFF), so that nothing reads it again.
int ReadTypedPixels(KitSource& source, int type, int page, KitPixelBlock& block, KitPalette& palette,
                    KitImageInfo& header)
{
    // The plain types give RGB blocks and leave the palette untouched. The 8-bit and 1-bit
    // variants fill the palette. IMAGE_JPEG never comes here, because DecodeFrom sends it to
    // ReadJpeg.
    switch (type) {
    case IMAGE_JPEG_GREY:
        // A JPEG stores no palette, so the grey indices are given a 256-step ramp before the read.
        palette.SetGreyRamp(256);
        return KitReadJPEG(source, 8, block);
    case IMAGE_BMP:
        return KitReadMagick(source, KIT_FORMAT_BMP, 24, block);
    case IMAGE_PCX:
        return KitReadMagick(source, KIT_FORMAT_PCX, 24, block);
    case IMAGE_TGA:
        return KitReadTGA(source, 24, block);
    case IMAGE_PNG:
        return KitReadPNG(source, 24, block, nullptr, &header);
    case IMAGE_PSD:
        return KitReadPSD(source, 24, block);
    case IMAGE_BMP_8:
        return KitReadMagick(source, KIT_FORMAT_BMP, 8, block, &palette);
    case IMAGE_PCX_8:
        return KitReadMagick(source, KIT_FORMAT_PCX, 8, block, &palette);
    case IMAGE_TGA_8:
        return KitReadTGA(source, 8, block, &palette);
    case IMAGE_PNG_8: {
        const int error = KitReadPNG(source, 8, block, &palette, &header);
        // Only the kit's unsupported code switches to quantisation. Any other failure is passed
        // straight back.
        return error == KIT_ERR_UNSUPPORTED ? ReadQuantised(source, type, page, block, palette, header) : error;
    }
    case IMAGE_PSD_8:
        return KitReadPSD(source, 8, block, palette.entries.data(), &palette.count);
    case IMAGE_TIFF:
        return KitReadTIFF(source, page, 24, block, nullptr, &header);
    case IMAGE_TIFF_8: {
        int error = KitReadTIFF(source, page, 8, block, &palette, &header);
        if (error == KIT_ERR_UNSUPPORTED)
            error = ReadQuantised(source, type, page, block, palette, header);
        // The count is set to the full palette size whichever of the two reads ran.
        palette.count = kKitPaletteSize;
        return error;
    }
    case IMAGE_WBMP: {
        const int error = KitReadMagick(source, KIT_FORMAT_WBMP, 8, block, &palette);
        // WBMP is two-level, so only the first two palette entries are kept, whatever the read
        // reported.
        palette.count = 2;
        return error;
    }
    case IMAGE_TIFF_1:
        return KitReadTIFF(source, page, 1, block, &palette, &header);
    case IMAGE_PNG_1:
        return KitReadPNG(source, 1, block, &palette, &header);
    case IMAGE_BMP_1:
        return KitReadMagick(source, KIT_FORMAT_BMP, 1, block, &palette);
    case IMAGE_PCD:
        return KitReadMagick(source, KIT_FORMAT_PCD, 24, block);
    // Metafiles, IMAGE_JPEG, IMAGE_AUTO and unknown types have no reader here.
    default:
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return KIT_ERR_BAD_PARAM;
    }
}

// These are the types that Save writes from 24-bit pixels. Save accepts only IMAGE_WBMP besides
// them, so the 8-bit and 1-bit variants and IMAGE_PCD are refused as save targets.
bool WritesTrueColour(int type)
{
    switch (type) {
    case IMAGE_JPEG: case IMAGE_BMP: case IMAGE_PCX: case IMAGE_PNG: case IMAGE_TIFF:
    case IMAGE_TGA: case IMAGE_WMF: case IMAGE_EMF: case IMAGE_PSD:
        return true;
    default:
        return false;
    }
}

}  // namespace

int FileTypeFromExtension(const std::string& path)
{
    // The extension starts at the last dot anywhere in the path, so "dir.v2/file" yields
    // ".v2/file", which matches nothing and gives IMAGE_AUTO.
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return IMAGE_AUTO;
    std::string ext = path.substr(dot);
    // The extension is lower-cased first, so ".JPG" and ".Tiff" match the table.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Only base types and WBMP can be named by an extension. The 8-bit and 1-bit variants come
    // from RefineType alone.
    static const struct { const char* ext; int type; } kTypes[] = {
        {".bmp", IMAGE_BMP},  {".wbmp", IMAGE_WBMP}, {".wbm", IMAGE_WBMP}, {".tga", IMAGE_TGA},
        {".jpeg", IMAGE_JPEG}, {".jpg", IMAGE_JPEG}, {".tif", IMAGE_TIFF}, {".tiff", IMAGE_TIFF},
        {".pcx", IMAGE_PCX},  {".png", IMAGE_PNG},   {".wmf", IMAGE_WMF},  {".emf", IMAGE_EMF},
        {".psd", IMAGE_PSD}};
    for (const auto& entry : kTypes)
        if (ext == entry.ext)
            return entry.type;
    return IMAGE_AUTO;
}

// The picture's size from its header, without decoding; false when the header is unreadable.
// Formats without a header call report true with a zero size: their readers' own limits hold.
bool ProbePictureSize(const std::string& path, int type, int& width, int& height, KitResolution* resolution)
{
    // The outputs are zeroed first, so every false return leaves a size of 0 x 0.
    width = height = 0;
    auto source = KitOpenFileSource(path);
    if (!source)
        return false;
    KitImageInfo info;
    int error = KIT_OK;
    switch (type) {
    case IMAGE_JPEG:
    case IMAGE_JPEG_GREY: error = KitGetJpegInfo(*source, info); break;
    case IMAGE_PNG:
    case IMAGE_PNG_8:
    case IMAGE_PNG_1: error = KitGetPngInfo(*source, info); break;
    case IMAGE_TIFF:
    case IMAGE_TIFF_8:
    case IMAGE_TIFF_1: error = KitGetTiffInfo(*source, 0, info); break;
    case IMAGE_BMP:
    case IMAGE_BMP_8:
    case IMAGE_BMP_1: error = KitGetBmpInfo(*source, info); break;
    case IMAGE_PCX:
    case IMAGE_PCX_8: error = KitGetPcxInfo(*source, info); break;
    case IMAGE_TGA:
    case IMAGE_TGA_8: error = KitGetTgaInfo(*source, info); break;
    case IMAGE_PSD:
    case IMAGE_PSD_8: {
        KitPsdInfo psd;
        error = KitGetPsdHeader(*source, psd);
        info.width = psd.width, info.height = psd.height;
        break;
    }
    // WBMP, Photo CD, metafiles and any other type have no header probe here. They give true and a
    // zero size after the source is closed.
    default: KitCloseSource(source); return true;
    }
    KitCloseSource(source);
    // A header whose size fails CheckedPixelCount counts as unreadable, even when the header
    // itself parsed.
    if (error != KIT_OK || !CheckedPixelCount(info.width, info.height))
        return false;
    width = info.width, height = info.height;
    // The resolution is handed on in the header's own units, without the conversion that
    // ReadResolution applies.
    if (resolution)
        *resolution = info.resolution;
    return true;
}

int DetectSourceType(KitSource& source, const std::string& path)
{
    // The content decides first, and the extension is used only when the content is not
    // recognised. The source is rewound at the end, so the caller's read starts at the beginning.
    int type = TypeOfFormat(KitDetectFormat(source));
    if (type == IMAGE_AUTO)
        type = FileTypeFromExtension(path);
    type = RefineType(source, type);
    source.Rewind();
    return type;
}

int DetectFileType(const std::string& path)
{
    auto source = KitOpenFileSource(path);
    if (!source)
        return IMAGE_AUTO;
    const int type = DetectSourceType(*source, path);
    KitCloseSource(source);
    return type;
}

int CBitmapImage::Load(const std::string& path, int type, int tiffPage)
{
    // An empty path fails before any file or reader process is touched, and it also sets the kit's
    // last error.
    if (path.empty()) {
        KitSetLastError(KIT_ERR_FILE_OPEN);
        return KIT_ERR_FILE_OPEN;
    }
    if (!DecodesHere())
        return LoadOutside(path, type, tiffPage);
    // One opening of the file serves the detection and the read.
    auto source = KitOpenFileSource(path);
    if (!source)
        return KitGetLastError();
    // The assignment replaces IMAGE_AUTO with the detected type. If detection also gives
    // IMAGE_AUTO, the file is closed and reported as a bad argument.
    if (type == IMAGE_AUTO && (type = DetectSourceType(*source, path)) == IMAGE_AUTO) {
        KitCloseSource(source);
        KitSetLastError(KIT_ERR_BAD_PARAM);
        return KIT_ERR_BAD_PARAM;
    }
    // Decoded into a fresh image, so a failure leaves this one as it was.
    CBitmapImage loaded;
    // The fresh image carries this one's decode size, so the JPEG scaling in ReadJpeg applies to
    // the load.
    loaded.SetDecodeSize(m_nDecodeWidth, m_nDecodeHeight);
    int error = KIT_OK;
    // Metafiles are rendered from the path, so the open source is used only for detection.
    if (type == IMAGE_WMF || type == IMAGE_EMF)
        error = loaded.RenderMetafile(path, type);
    else
        error = loaded.DecodeFrom(*source, type, tiffPage);
    KitCloseSource(source);
    // A read that reports success but leaves no pixels is treated as a corrupt file.
    if (error != KIT_OK || !loaded.HasPixels())
        return error != KIT_OK ? error : KIT_ERR_CORRUPT;
    loaded.m_strPath = path;
    AdoptLoaded(loaded);
    return KIT_OK;
}

int CBitmapImage::LoadOutside(const std::string& path, int type, int tiffPage)
{
    // The reader process receives the same path, type, page and decode size that a load here would
    // use, and the first picture of its reply is adopted.
    ReadRequest request;
    request.kind = ReadKind::kPicture;
    request.name = path;
    request.type = type;
    request.page = tiffPage;
    request.decodeWidth = m_nDecodeWidth, request.decodeHeight = m_nDecodeHeight;
    ReadReply reply = CReaderDoor::Read(request, path);
    if (reply.code != KIT_OK)
        return reply.code;
    if (reply.pictures.empty() || !reply.pictures[0]->HasPixels())
        return KitFail(KIT_ERR_CORRUPT);
    CBitmapImage& loaded = *reply.pictures[0];
    loaded.m_strPath = path;
    AdoptLoaded(loaded);
    return KIT_OK;
}

// Reads from a source the caller owns and leaves open. The picture keeps this image's path,
// because a source carries none.
int CBitmapImage::ReadFromSource(KitSource& source, int type, int tiffPage)
{
    CBitmapImage loaded;
    loaded.SetDecodeSize(m_nDecodeWidth, m_nDecodeHeight);
    const int error = loaded.DecodeFrom(source, type, tiffPage);
    if (error != KIT_OK || !loaded.HasPixels())
        return error != KIT_OK ? error : KIT_ERR_CORRUPT;
    loaded.m_strPath = m_strPath;
    AdoptLoaded(loaded);
    return KIT_OK;
}

void CBitmapImage::AdoptLoaded(CBitmapImage& loaded)
{
    // TakePixels is called first, and then the loaded picture's description is copied over. This
    // image keeps its own decode size, and the EXIF block is moved rather than copied.
    TakePixels(loaded);
    m_strPath = loaded.m_strPath;
    m_nTiffPage = loaded.m_nTiffPage;
    m_nSaveResX = loaded.m_nSaveResX, m_nSaveResY = loaded.m_nSaveResY, m_nSaveResUnit = loaded.m_nSaveResUnit;
    m_exifBlock = std::move(loaded.m_exifBlock);
    m_strExposureBias = loaded.m_strExposureBias;
    m_dExposureBias = loaded.m_dExposureBias;
    m_nFullWidth = loaded.m_nFullWidth, m_nFullHeight = loaded.m_nFullHeight;
}

int CBitmapImage::RenderMetafile(const std::string& path, int type)
{
    KitPixelBlock block;
    int error = KIT_OK;
    // A metafile has no pixel size of its own, so the rendered size becomes the full-scale size.
    if (type == IMAGE_EMF) {
        error = KitRenderEMFFile(path, 100, 100, 0, block);
    } else {
        auto source = KitOpenFileSource(path);
        if (!source)
            return KitGetLastError();
        error = KitReadMagick(*source, KIT_FORMAT_WMF, 24, block);
    }
    // Pixels that come with an error are still attached. The render's code is returned, and Load
    // then reports that code.
    if (block.Empty())
        return error != KIT_OK ? error : KIT_ERR_CORRUPT;
    m_nFullWidth = block.width, m_nFullHeight = block.height;
    AttachPixels(std::move(block.pixels), block.width, block.height, 24, 0, nullptr);
    m_nFileType = type;
    m_nTiffPage = 0;
    return error;
}

int CBitmapImage::ReadJpeg(KitSource& source, int bits, KitPixelBlock& block)
{
    KitImageInfo info;
    // A nonzero kit code is a failure, so the full-scale size is recorded only from a header that
    // was read.
    if (const int error = KitGetJpegInfo(source, info))
        return error;
    // The full size comes from the header before any scaling, so GetFullScaleSize reports the
    // file's size even for a reduced decode.
    m_nFullWidth = info.width, m_nFullHeight = info.height;
    source.Rewind();
    ReadExif(source);
    source.Rewind();
    ApplyDecodeScale(info.width, info.height);
    const int error = KitReadJPEG(source, bits, block);
    // The read scale is kit-wide state, so it goes back to 1 straight after the read, and later
    // JPEG reads decode at full size.
    KitSetJpegReadScale(1);
    // The last APP1 segment carrying EXIF is kept for the next JPEG save.
    for (const KitJpegMarker& marker : KitGetJpegMarkers())
        if (marker.code == kJpegApp1 && marker.data.size() > 8 && std::memcmp(marker.data.data() + 4, "Exif", 4) == 0)
            m_exifBlock = marker.data;
    KitClearJpegMarkers();
    return error;
}

int CBitmapImage::DecodeFrom(KitSource& source, int type, int tiffPage)
{
    // Only ReadJpeg fills the EXIF block again, so any other type is saved without EXIF.
    m_exifBlock.clear();
    KitPixelBlock block;
    const bool oneBit = type == IMAGE_TIFF_1 || type == IMAGE_PNG_1 || type == IMAGE_BMP_1;
    // A 1-bit read reserves no room to widen, and 1-bit pictures stay 1-bit because neither
    // widening below applies to them.
    block.roomBitsPerPixel = oneBit ? 0 : 24;  // indexed pixels widen where they lie
    KitPalette palette;
    KitImageInfo header;
    source.Rewind();
    int error = KIT_OK;
    {
        // These become the picture as decoded, 24 bits a pixel, so their rows may leave early.
        const KitFinalRowsScope rowsLeaveEarly(type == IMAGE_JPEG || type == IMAGE_PNG || type == IMAGE_PSD);
        error = type == IMAGE_JPEG ? ReadJpeg(source, 24, block)
                                   : ReadTypedPixels(source, type, tiffPage, block, palette, header);
    }
    // A read that reports an error but leaves pixels goes on, and its error code is returned at
    // the end.
    if (block.Empty())
        return error != KIT_OK ? error : KIT_ERR_CORRUPT;
    ReadResolution(source, type, header);
    // The save resolution starts as the file's own, so a load followed by a save keeps the
    // density.
    m_nSaveResX = m_nResX, m_nSaveResY = m_nResY, m_nSaveResUnit = m_nResUnit;
    // For a JPEG, ReadJpeg has already recorded the header size, and the decoded size may be
    // smaller because of scaling.
    if (type != IMAGE_JPEG)
        m_nFullWidth = block.width, m_nFullHeight = block.height;
    int squareWidth = block.width, squareHeight = block.height;
    const bool squaring = SquarePixelSize(type, squareWidth, squareHeight);
    // Resampling works on the indices, so a picture that needs it widens afterwards, by copy.
    // A widened picture keeps no palette, as one widened by copy.
    const bool widenInPlace = block.bitsPerPixel == 8 && !squaring && block.StorageBytes() >= block.ByteCount() * 3;
    if (widenInPlace) {
        KitExpandPaletteInPlace(block.pixels.get(), block.width, block.height, palette.entries.data());
        block.bitsPerPixel = 24;
    }
    const int bits = block.bitsPerPixel;
    AttachPixels(std::move(block.pixels), block.width, block.height, bits, widenInPlace ? 0 : palette.count,
                 widenInPlace ? nullptr : palette.entries.data());
    m_nFileType = type;
    if (IsTiffType(type))
        m_nTiffPage = tiffPage;
    // If the resample fails, the picture silently stays at the file's size.
    if (squaring)
        CorrectTiffAspect(squareWidth, squareHeight);
    // Any 8-bit picture still here, whether squared or lacking room, is widened to 24 bits in a
    // separate image and then taken over.
    if (m_nBits == 8) {
        CBitmapImage wide;
        if (const int expandError = ExpandTo24(wide))
            return expandError;
        TakePixels(wide);
    }
    return error;
}

// Pixels that are not square in the file become square: the height follows the resolution
// ratio. False when they are square already.
namespace {
// Example: a 1000 x 800 TIFF at 200 x 100 has a ratio of 0.5, so it becomes 1000 x 1600. A ratio
// within 25% of 1 counts as square, so 300 x 250 gives 0.83 and is left alone. One-bit TIFFs are
// never squared.
bool SquaredSize(int type, int resX, int resY, int& width, int& height)
{
    if (type != IMAGE_TIFF && type != IMAGE_TIFF_8)
        return false;
    // The width test also keeps the division by width below from dividing by zero.
    if (resX <= 0 || resY <= 0 || resX == resY || width <= 0)
        return false;
    const double ratio = std::clamp(double(resY) / double(resX), 1.0 / 8.0, 8.0);
    if (std::fabs(1.0 - ratio) <= 0.25)
        return false;
    std::int64_t squareWidth = width;
    std::int64_t squareHeight = std::int64_t(height / ratio);
    squareHeight = std::clamp<std::int64_t>(squareHeight, 1, kMaxImageSide);
    // The height is limited by the side limit and also by the total-pixel limit for this width.
    squareHeight = std::min<std::int64_t>(squareHeight, std::int64_t(kMaxImagePixels / std::size_t(width)));
    // A correction never makes a large picture larger (a file of a few kilobytes would
    // otherwise cost a picture at the size limit): past the bound the width narrows instead.
    const std::int64_t pixels = std::int64_t(width) * height;
    // Example: 10000 x 10000 at a ratio of 0.5 would become 10000 x 20000. That is 200M pixels,
    // more than max(100M, 2^26), so the picture becomes 5000 x 10000 instead.
    if (squareWidth * squareHeight > std::max<std::int64_t>(pixels, kMaxAspectCorrectedPixels)) {
        squareWidth = std::clamp<std::int64_t>(std::int64_t(width * ratio), 1, width);
        squareHeight = height;
    }
    width = int(squareWidth), height = int(squareHeight);
    return true;
}
}  // namespace

bool CBitmapImage::SquarePixelSize(int type, int& width, int& height) const
{
    return SquaredSize(type, m_nResX, m_nResY, width, height);
}

// Uses the header's resolution, so a caller can predict, without decoding, the size DecodeFrom
// delivers. A square size is left unchanged.
void DeliveredPictureSize(int type, KitResolution resolution, int& width, int& height)
{
    SquaredSize(type, resolution.x, resolution.y, width, height);
}

void CBitmapImage::CorrectTiffAspect(int width, int height)
{
    CBitmapImage corrected;
    if (corrected.Resample(*this, width, height, 0) == KIT_OK)
        TakePixels(corrected);
}

void CBitmapImage::ReadResolution(KitSource& source, int type, const KitImageInfo& readHeader)
{
    KitImageInfo info;
    source.Rewind();
    // The defaults are set before any read, so every failed or unknown type leaves 300 x 300 with
    // no unit.
    m_nResX = 300, m_nResY = 300, m_nResUnit = RES_UNIT_NONE;
    int error = KIT_ERR_BAD_PARAM;
    switch (type) {
    case IMAGE_JPEG:
    case IMAGE_JPEG_GREY:
        if ((error = KitGetJpegInfo(source, info)) == KIT_OK) {
            const int unit = info.resolution.unit;
            // The JPEG header's density codes are 1 for per inch and 2 for per cm, and any other
            // code becomes no unit.
            info.resolution.unit = unit == 1 ? RES_UNIT_INCH : (unit == 2 ? RES_UNIT_CM : RES_UNIT_NONE);
        }
        break;
    case IMAGE_BMP:
    case IMAGE_BMP_8:
    case IMAGE_BMP_1:
        error = KitGetBmpInfo(source, info);
        break;
    case IMAGE_PNG:
    case IMAGE_PNG_8:
    case IMAGE_PNG_1:
        // PNG and TIFF reuse the header captured during the pixel read. A width of zero means that
        // read never filled it.
        info = readHeader;
        error = info.width > 0 ? KIT_OK : KIT_ERR_CORRUPT;
        break;
    case IMAGE_TIFF:
    case IMAGE_TIFF_8:
    case IMAGE_TIFF_1:
        info = readHeader;
        if ((error = info.width > 0 ? KIT_OK : KIT_ERR_CORRUPT) == KIT_OK) {
            const int unit = info.resolution.unit;
            info.resolution.unit = (unit == RES_UNIT_INCH || unit == RES_UNIT_CM) ? unit : RES_UNIT_NONE;
        }
        break;
    default:
        break;
    }
    // The source is rewound for any caller that reads it after this.
    source.Rewind();
    if (error != KIT_OK)
        return;
    KitResolution r = info.resolution;
    const bool perMetreFormat = type == IMAGE_BMP || type == IMAGE_BMP_8 || type == IMAGE_BMP_1 || type == IMAGE_PNG ||
                                type == IMAGE_PNG_8 || type == IMAGE_PNG_1;
    if (perMetreFormat)
        r = r.unit == 1 ? KitResolution{r.x / 100, r.y / 100, RES_UNIT_CM} : KitResolution{r.x, r.y, RES_UNIT_NONE};
    m_nResX = r.x, m_nResY = r.y, m_nResUnit = r.unit;
}

void CBitmapImage::GetSaveResolution(int type, KitResolution& resolution) const
{
    const int x = m_nSaveResX, y = m_nSaveResY, unit = m_nSaveResUnit;
    switch (type) {
    case IMAGE_JPEG:
        // These are the reverse of the JPEG density mapping in ReadResolution.
        resolution = {x, y, unit == RES_UNIT_INCH ? 1 : (unit == RES_UNIT_CM ? 2 : 0)};
        break;
    case IMAGE_TIFF:
        resolution = {x, y, unit};
        break;
    case IMAGE_BMP:
    case IMAGE_PNG:
        // Example: 300 per inch is written as 11811 per metre with unit 1. Without a unit, a BMP
        // writes zeros and a PNG writes the bare ratio with unit 0.
        if (unit == RES_UNIT_INCH || unit == RES_UNIT_CM)
            resolution = {PerMetre(x, unit), PerMetre(y, unit), 1};
        else
            resolution = type == IMAGE_BMP ? KitResolution{0, 0, 0} : KitResolution{x, y, 0};
        break;
    default:
        // Types with no resolution handling here get zeros with unit 1. Of them, only PCX reaches
        // WriteFile, and its writer is not given a resolution.
        resolution = {0, 0, 1};
        break;
    }
}

void CBitmapImage::ApplyDecodeScale(int fileWidth, int fileHeight) const
{
    const int w = m_nDecodeWidth, h = m_nDecodeHeight;
    int scale = 1;
    // Scaling applies only when both target sides are set. The largest factor is chosen that keeps
    // both sides of the target below the scaled file size. Example: a 4000 x 3000 file with a 400
    // x 300 target gives 8, because 400 < 500 and 300 < 375.
    if (w > 0 && h > 0) {
        if (w < fileWidth / 8 && h < fileHeight / 8)
            scale = 8;
        else if (w < fileWidth / 4 && h < fileHeight / 4)
            scale = 4;
        else if (w < fileWidth / 2 && h < fileHeight / 2)
            scale = 2;
    }
    // This sets kit-wide state even though the method is const, and ReadJpeg resets the scale
    // after its read.
    KitSetJpegReadScale(scale);
}

bool CBitmapImage::LoadExif(const std::string& path)
{
    if (!DecodesHere())
        return LoadExifOutside(path);
    auto source = KitOpenFileSource(path);
    if (!source)
        return false;
    // Returns true whenever the file opened, even when the file has no exposure bias.
    ReadExif(*source);
    KitCloseSource(source);
    return true;
}

bool CBitmapImage::LoadExifOutside(const std::string& path)
{
    ReadRequest request;
    request.kind = ReadKind::kExif;
    request.name = path;
    const ReadReply reply = CReaderDoor::Read(request, path);
    // False when the reader failed or its first value is zero. Exposure text that comes back empty
    // leaves the current values in place.
    if (reply.code != KIT_OK || reply.values[0] == 0)
        return false;
    if (!reply.texts[0].empty()) {
        m_strExposureBias = reply.texts[0];
        m_dExposureBias = reply.real;
    }
    return true;
}

void CBitmapImage::ReadExif(KitSource& source)
{
    std::string text;
    // When the tag is missing, both fields stay as they were.
    if (!KitGetExifText(source, KIT_EXIF_EXPOSURE_BIAS, text))
        return;
    m_dExposureBias = 0.0;
    m_strExposureBias = text;
    const auto slash = text.find('/');
    // Example: "-2/3" gives -0.667. A denominator of zero, a text without a slash, or a text
    // starting with the slash keeps the text and gives 0.0.
    if (slash != std::string::npos && slash > 0) {
        const int numerator = std::atoi(text.substr(0, slash).c_str());
        const int denominator = std::atoi(text.substr(slash + 1).c_str());
        if (denominator > 0)
            m_dExposureBias = double(numerator) / double(denominator);
    }
}

int CBitmapImage::ToWbmpLevels(CBitmapImage& destination, int threshold) const
{
    // The destination is created before any pixel is read, so it cannot be this image.
    if (!HasPixels() || &destination == this)
        return KIT_ERR_BAD_PARAM;
    CBitmapImage indexed;
    const CBitmapImage* source = this;
    // One-bit pixels are spread to one 8-bit index per pixel first, so every pixel below is a
    // single byte or a single RGB triple.
    if (m_nBits == 1) {
        if (const int error = ToIndexed8(indexed))
            return error;
        source = &indexed;
    }
    if (const int error = destination.Create(m_nWidth, m_nHeight, 8))
        return error;
    // The tolerance grows with the square of the threshold, so a threshold of 128 gives 49152.
    // Int64 keeps large thresholds from overflowing.
    const std::int64_t tolerance = 3 * std::int64_t(threshold) * threshold;
    const std::size_t count = std::size_t(m_nWidth) * std::size_t(m_nHeight);
    const std::uint8_t* in = source->GetPixels();
    std::uint8_t* out = destination.GetPixels();
    for (std::size_t i = 0; i < count; ++i) {
        KitColorRef color;
        if (m_nBits == 24)
            color = KitRgb(in[i * 3], in[i * 3 + 1], in[i * 3 + 2]);
        else
            color = KitColorOf(source->m_palette[in[i]]);
        out[i] = KitColorsClose(color, 0, tolerance) ? 0 : 1;  // near black is level 0, black
    }
    destination.m_palette[0] = {0, 0, 0, 0};
    destination.m_palette[1] = {255, 255, 255, 255};
    destination.m_nPaletteCount = 2;
    destination.CopyDescriptionFrom(*this);
    return KIT_OK;
}

int CBitmapImage::Save(const std::string& path, int type, LinkRule links)
{
    // Refused before any file is opened, so an existing file is left untouched.
    if (!HasPixels())
        return KIT_ERR_BAD_PARAM;
    if (type == IMAGE_AUTO)
        type = FileTypeFromExtension(path);
    // An unknown extension resolves to IMAGE_AUTO, which is refused here.
    if (!WritesTrueColour(type) && type != IMAGE_WBMP)
        return KIT_ERR_BAD_PARAM;
    CBitmapImage wide;
    const CBitmapImage* pixels = this;
    // Only the true-colour writers need 24 bits. For WBMP, WriteFile works from this image itself
    // through ToWbmpLevels.
    if (WritesTrueColour(type) && m_nBits != 24) {
        if (const int error = ExpandTo24(wide))
            return error;
        pixels = &wide;
    }
    auto destination = KitOpenFileDestination(path, links);
    if (!destination)
        return KitGetLastError();
    int error = WriteFile(*destination, type, *pixels);
    if (error == KIT_OK && !KitCloseDestination(destination))
        error = KitGetLastError();
    destination.reset();  // after a failure this drops the temporary; the old file stays
    // The last error is set to this save's result, including KIT_OK.
    KitSetLastError(error);
    return error;
}

int CBitmapImage::WriteFile(KitDestination& destination, int type, const CBitmapImage& image) const
{
    const std::uint8_t* pixels = image.GetPixels();
    const int width = image.GetWidth(), height = image.GetHeight();
    // Every writer except WBMP receives 24-bit rows, so the stride is three bytes per pixel.
    const std::size_t stride = std::size_t(width) * 3;
    KitResolution resolution;
    GetSaveResolution(type, resolution);
    switch (type) {
    case IMAGE_JPEG: {
        KitClearJpegWriteMarkers();
        // The four bytes skipped on read are dropped here as well. A block of four bytes or fewer
        // is not written.
        if (m_exifBlock.size() > 4)
            KitAddJpegWriteMarker(kJpegApp1, m_exifBlock.data() + 4, m_exifBlock.size() - 4);
        static const int kOnes[3] = {1, 1, 1};
        // Full chroma passes sampling factors of 1 for all three components. Otherwise null leaves
        // the writer's defaults.
        KitSetJpegSamplingFactors(m_bFullChroma ? kOnes : nullptr, m_bFullChroma ? kOnes : nullptr);
        KitJpegWriteOptions options;
        options.quality = m_nJpegQuality;
        options.progressive = m_bProgressiveJpeg;
        options.density = resolution;
        const int error = KitWriteJPEG(destination, pixels, width, height, 24, options);
        // Markers and sampling factors are kit-wide, so they are reset after the write and later
        // JPEG writes do not inherit them.
        KitClearJpegWriteMarkers();
        KitSetJpegSamplingFactors(nullptr, nullptr);
        return error;
    }
    case IMAGE_BMP:
    case IMAGE_PCX: {
        KitMagickWriteOptions options;
        options.resolution = type == IMAGE_BMP ? &resolution : nullptr;
        return KitWriteMagick(destination, type == IMAGE_BMP ? KIT_FORMAT_BMP : KIT_FORMAT_PCX, pixels, width, height, options);
    }
    case IMAGE_TGA:
        return KitWriteTGA(destination, pixels, width, height, KitTgaWriteOptions());
    case IMAGE_PNG: {
        KitClearPngText();
        KitPngWriteOptions options;
        // A resolution is written only when both values are positive, so a unitless BMP-style zero
        // writes none.
        options.resolution = resolution.x > 0 && resolution.y > 0 ? &resolution : nullptr;
        return KitWritePNG(destination, pixels, width, height, options);
    }
    case IMAGE_TIFF: {
        KitTiffWriteOptions options;
        options.compression = m_nTiffCompression;
        options.resolution = resolution;
        return KitWriteTIFF(destination, pixels, width, height, options);
    }
    case IMAGE_WMF:
        return KitWriteWMF(destination, pixels, width, height, stride, 24, 1);
    case IMAGE_EMF:
        return KitWriteEMF(destination, pixels, width, height, stride, 24, 0);
    case IMAGE_PSD:
        return KitWritePSD(destination, pixels, width, height, stride, 24);
    case IMAGE_WBMP: {
        // Works from this image rather than the widened copy, because WBMP is never widened. Width
        // and height are the same for both.
        CBitmapImage levels;
        if (const int error = ToWbmpLevels(levels, m_nWbmpThreshold))
            return error;
        KitPalette palette;
        palette.count = 2;
        std::copy_n(levels.GetPalette(), 2, palette.entries.begin());
        KitMagickWriteOptions options;
        options.bitsPerPixel = 8;
        options.palette = &palette;
        return KitWriteMagick(destination, KIT_FORMAT_WBMP, levels.GetPixels(), width, height, options);
    }
    default:
        return KIT_ERR_BAD_PARAM;
    }
}
