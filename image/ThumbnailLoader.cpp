/*
 * Produces a thumbnail fitted to a client box for a file chosen by its extension. Load either
 * decodes here or, for file types it reads when DecodesHere is false, sends a request through the
 * reader door and rebuilds the outcome, sizes and pictures from the reply. Local paths end in
 * Finish, which draws a generated pattern for a failed or unknown file, records the loaded size
 * and resolution, keeps a reduced copy in m_pKeep when one is wanted, and shrinks the picture to
 * fit. Decode budgets are checked on header sizes before any pixels are allocated.
 */
#include "image/ThumbnailLoader.h"

#include "image/HdrImage.h"
#include "image/RadianceCodec.h"
#include "image/RawDecode.h"
#include "image/ReaderDoor.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SizeLimits.h"
#include "platform/base/WorkMeter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/codecs/KitRasterHeader.h"
#include "platform/kit/codecs/jpeg/KitJpeg.h"
#include "platform/kit/codecs/png/KitPng.h"
#include "platform/kit/codecs/psd/KitPsd.h"
#include "platform/kit/codecs/tiff/KitTiff.h"
#include "platform/kit/io/KitSource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <new>

namespace {

// Each byte goes through unsigned char, since tolower on a negative char is undefined.
std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Only the last path component counts, so a dot in a directory name, as in "a.b/file", gives no
// extension.
bool HasExtension(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.find('.') != std::string::npos;
}

// A count the checked product cannot give is refused, as is one over kMaxDecodedPixels.
bool WithinDecodeBudget(std::int64_t width, std::int64_t height)
{
    const auto pixels = CheckedPixelCount(width, height);
    return pixels && *pixels <= CThumbnailLoader::kMaxDecodedPixels;
}

}  // namespace

CThumbnailLoader::Outcome CThumbnailLoader::Load(const std::string& path, int clientWidth, int clientHeight,
                                                 CBitmapImage& out)
{
    // Every output is reset first so a failed load never reports the previous picture's size.
    out.Free();
    m_loadedSize = {};
    m_loadedResolution = {};
    m_bReaderLost = false;
    if (!HasExtension(path))
        return THUMB_NOTHING;
    // Clamped to 1 so that RenderHdrPreview's division by clientWidth cannot divide by zero.
    clientWidth = std::max(1, clientWidth);
    clientHeight = std::max(1, clientHeight);

    const std::string lower = LowerCase(path);
    const bool hdr = EndsWith(lower, ".hdr") || EndsWith(lower, ".hdri");
    // readsFile covers every branch below that opens the file; only those go to the reader process
    // when decoding here is off.
    const bool readsFile = hdr || EndsWith(lower, ".krv") || FileTypeFromExtension(path) != IMAGE_AUTO ||
                           CBitmapImage::IsRawExtension(path);
    if (readsFile && !DecodesHere())
        return LoadOutside(path, clientWidth, clientHeight, out);
    Outcome outcome = THUMB_PICTURE;
    bool loaded = false;
    if (hdr || EndsWith(lower, ".hdri")) {
        loaded = LoadHdr(path, clientWidth, out);
    } else if (EndsWith(lower, ".krv")) {
        loaded = LoadKrv(path, clientWidth, clientHeight, out);
    } else if (const int type = FileTypeFromExtension(path); type != IMAGE_AUTO) {
        loaded = LoadRaster(path, type, clientWidth, clientHeight, out);
    } else if (CBitmapImage::IsRawExtension(path)) {
        loaded = LoadRawThumbnail(path, clientWidth, clientHeight, out);
    } else {
        // An extension nothing reads gives the pattern as THUMB_NO_THUMBNAIL rather than a
        // failure.
        outcome = THUMB_NO_THUMBNAIL;
    }
    if (outcome == THUMB_PICTURE && !loaded)
        outcome = THUMB_FAILED;
    return Finish(outcome, clientWidth, clientHeight, out);
}

CThumbnailLoader::Outcome CThumbnailLoader::LoadOutside(const std::string& path, int clientWidth, int clientHeight,
                                                        CBitmapImage& out)
{
    ReadRequest request;
    request.kind = ReadKind::kThumbnail;
    request.name = path;
    request.clientWidth = clientWidth, request.clientHeight = clientHeight;
    // Asking for the kept copy makes the reply carry a second picture, which the count check below
    // expects.
    request.keepDecoded = m_pKeep != nullptr;
    ReadReply reply = CReaderDoor::Read(request, SourceOf(path));
    m_bReaderLost = reply.code == KIT_ERR_NO_READER;
    const std::size_t pictures = request.keepDecoded ? 2 : 1;
    // The reply's values carry the outcome, then the loaded width and height, then three
    // resolution values, as read below.
    const int outcome = reply.values[0];
    // A wrong picture count or an outcome outside THUMB_NOTHING..THUMB_FAILED is treated as a
    // failure, which draws the pattern through LoadFailed.
    if (reply.code != KIT_OK || reply.pictures.size() != pictures || outcome < THUMB_NOTHING || outcome > THUMB_FAILED)
        return LoadFailed(clientWidth, clientHeight, out);
    if (reply.pictures[0]->HasPixels())
        out.AdoptLoaded(*reply.pictures[0]);
    m_loadedSize = {reply.values[1], reply.values[2]};
    m_loadedResolution = {reply.values[3], reply.values[4], reply.values[5]};
    // The kept copy is freed even when the reply has no pixels for it, so an older kept picture
    // never survives.
    if (m_pKeep) {
        m_pKeep->picture.Free();
        if (reply.pictures[1]->HasPixels())
            m_pKeep->picture.AdoptLoaded(*reply.pictures[1]);
        m_pKeep->loadedSize = m_loadedSize;
        m_pKeep->loadedResolution = m_loadedResolution;
    }
    // Returned without Finish: no pattern, fitting or keeping happens on this side.
    return Outcome(outcome);
}

CThumbnailLoader::Outcome CThumbnailLoader::LoadFailed(int clientWidth, int clientHeight, CBitmapImage& out)
{
    // Reset so that if the pattern cannot be made, no stale size is reported.
    out.Free();
    m_loadedSize = {};
    m_loadedResolution = {};
    return Finish(THUMB_FAILED, std::max(1, clientWidth), std::max(1, clientHeight), out);
}

CThumbnailLoader::Outcome CThumbnailLoader::LoadDecoded(const DecodedThumbnail& decoded, int clientWidth,
                                                        int clientHeight, CBitmapImage& out)
{
    out.Free();
    // The kept sizes are reported as they were recorded, not the size of the fitted copy.
    m_loadedSize = decoded.loadedSize;
    m_loadedResolution = decoded.loadedResolution;
    // Fitting works on the copy, leaving the kept picture whole for the next call.
    if (out.CopyFrom(decoded.picture) != KIT_OK ||
        !FitInto(out, std::max(1, clientWidth), std::max(1, clientHeight))) {
        out.Free();
        return THUMB_FAILED;
    }
    return THUMB_PICTURE;
}

void CThumbnailLoader::Keep(const CBitmapImage& picture)
{
    m_pKeep->picture.Free();
    m_pKeep->loadedSize = m_loadedSize;
    m_pKeep->loadedResolution = m_loadedResolution;
    // Reduced so that keeping it costs little; fitting shrinks it further anyway.
    constexpr int kBox = DecodedThumbnail::kKeptSide + 2;
    // FitCopy succeeds without filling the target when the picture already fits; the full picture
    // is then copied instead.
    if (!FitCopy(picture, kBox, kBox, m_pKeep->picture))
        m_pKeep->picture.Free();
    else if (!m_pKeep->picture.HasPixels() && m_pKeep->picture.CopyFrom(picture) != KIT_OK)
        m_pKeep->picture.Free();
}

CThumbnailLoader::Outcome CThumbnailLoader::Finish(Outcome outcome, int clientWidth, int clientHeight,
                                                   CBitmapImage& out)
{
    // Non-picture outcomes draw the pattern; if even that fails, the outcome is returned with out
    // left as it is.
    if (outcome != THUMB_PICTURE && MakeNoThumbnailPattern(out) != KIT_OK)
        return outcome;

    // The size recorded is that of the decoded or pattern picture before fitting.
    m_loadedSize = {out.GetWidth(), out.GetHeight()};
    m_loadedResolution = out.GetResolution();
    // Keep runs before FitInto so the kept copy comes from the unfitted picture; only real
    // pictures are kept.
    if (m_pKeep && outcome == THUMB_PICTURE)
        Keep(out);
    // A failed fit drops the picture and turns any outcome into THUMB_FAILED.
    if (!FitInto(out, clientWidth, clientHeight)) {
        out.Free();
        return THUMB_FAILED;
    }
    return outcome;
}

int CThumbnailLoader::MakeNoThumbnailPattern(CBitmapImage& out)
{
    // A 100x100 24-bit pattern whose three bytes at row i, column j are i*j, i+j and j, each mod
    // 255; for example i=10, j=30 gives 45, 40, 30.
    constexpr int kSide = 100;
    // Create's nonzero error code is passed on unchanged.
    if (const int error = out.Create(kSide, kSide, 24))
        return error;
    std::uint8_t* p = out.GetPixels();
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
            *p++ = std::uint8_t((i * j) % 255);
            *p++ = std::uint8_t((i + j) % 255);
            *p++ = std::uint8_t(j % 255);
        }
    return KIT_OK;
}

bool CThumbnailLoader::LoadHdr(const std::string& path, int clientWidth, CBitmapImage& out)
{
    // Read here rather than through CHdrImage::ReadRadiance: a preview reports nothing on
    // screen, and the header decides whether the pixels are worth decoding at all.
    std::FILE* file = OpenRegularFile(path);
    if (!file)
        return false;
    // A preview nobody wants any more stops at the meter's next charge.
    CWorkMeterScope meter;
    RadianceHeader header;
    RadiancePixelStream stream;
    // The header, the budget check and the pixel stream are all read while the file is open;
    // pixels are allocated only after the header size passes the budget.
    const bool readable = CHdrImage::ReadRadianceHeader(header, file) == 0 &&
                          WithinDecodeBudget(header.width, header.height) &&
                          stream.Load(file, header.width, header.height) == 0;
    // The file is closed before decoding, since Decode works from the stream already loaded.
    std::fclose(file);
    if (!readable)
        return false;
    PixelBuffer pixels = AllocateRadiancePixels(header.width, header.height);
    if (!pixels)
        return false;
    if (!stream.Decode(pixels.get()))
        return false;
    CHdrImage hdr;
    hdr.AdoptPixels(std::move(pixels), header.width, header.height);
    return RenderHdrPreview(hdr, clientWidth, out);
}

std::string CThumbnailLoader::SourceOf(const std::string& path)
{
    if (!EndsWith(LowerCase(path), ".krv"))
        return path;
    // "x.krv" becomes "x.krp" by replacing its last character; the preview is used only when it is
    // a regular file, and an error counts as absence.
    const std::string preview = path.substr(0, path.size() - 1) + "p";
    std::error_code ignored;
    return std::filesystem::is_regular_file(preview, ignored) ? preview : path;
}

bool CThumbnailLoader::LoadKrv(const std::string& path, int clientWidth, int clientHeight, CBitmapImage& out)
{
    // The ".krp" preview beside the file is an ordinary picture.
    if (const std::string preview = SourceOf(path); preview != path)
        return LoadRaster(preview, IMAGE_PNG, clientWidth, clientHeight, out);
    // Without it the RGBE bytes are tone-mapped as for a Radiance file; shown as they are
    // they would be a meaningless picture.
    int width = 0, height = 0;
    // The size is probed as PNG first, so an oversized file is refused before any pixels exist.
    if (!ProbePictureSize(path, IMAGE_PNG, width, height) || !WithinDecodeBudget(width, height))
        return false;
    CHdrImage hdr;
    return hdr.ReadKrv(path) == 0 && hdr.HasData() && RenderHdrPreview(hdr, clientWidth, out);
}

bool CThumbnailLoader::RenderHdrPreview(const CHdrImage& hdr, int clientWidth, CBitmapImage& out)
{
    // step is the whole-number shrink that brings the width near clientWidth; for example
    // 4000x3000 in a 300-wide client gives step 13 and a 307x230 preview.
    const int step = std::max(1, hdr.GetWidth() / clientWidth);
    // A picture under 10 pixels wide keeps its own size.
    const int width = step == 1 ? hdr.GetWidth() : std::max(10, hdr.GetWidth() / step);
    const int height = step == 1 ? hdr.GetHeight() : std::max(10, hdr.GetHeight() / step);
    if (out.Create(width, height, 24) != KIT_OK)
        return false;
    hdr.ToPreviewRgb8(out.GetPixels(), width, height, step);
    return true;
}

bool CThumbnailLoader::LoadRawThumbnail(const std::string& path, int clientWidth, int clientHeight,
                                        CBitmapImage& out)
{
    // The embedded JPEG decodes where it lies in memory: nothing is written anywhere.
    const std::vector<std::uint8_t> jpeg = RawThumbnailJpeg(path);
    if (jpeg.empty())
        return false;
    const auto source = KitSource::FromMemory(jpeg.data(), jpeg.size());
    // The client box is passed as the decode size so the JPEG can decode reduced, as in
    // LoadRaster.
    out.SetDecodeSize(clientWidth, clientHeight);
    // source is null when no memory source can be made; jpeg outlives the read, which decodes from
    // its bytes.
    return source && out.ReadFromSource(*source, IMAGE_JPEG, 0) == KIT_OK && out.HasPixels();
}

bool CThumbnailLoader::LoadRaster(const std::string& path, int type, int clientWidth, int clientHeight,
                                  CBitmapImage& out)
{
    int width = 0, height = 0;
    if (!ProbePictureSize(path, type, width, height))
        return false;
    // JPEG decodes at a reduced scale; everything else decodes at full size.
    const bool reduced = type == IMAGE_JPEG || type == IMAGE_JPEG_GREY;
    // JPEG is exempt because it decodes reduced; other types over kMaxDecodedPixels are refused
    // before loading.
    if (!reduced && width > 0 && !WithinDecodeBudget(width, height))
        return false;
    out.SetDecodeSize(clientWidth, clientHeight);
    return out.Load(path, type) == KIT_OK && out.HasPixels();
}

bool CThumbnailLoader::FitInto(CBitmapImage& picture, int clientWidth, int clientHeight)
{
    CBitmapImage fitted;
    if (!FitCopy(picture, clientWidth, clientHeight, fitted))
        return false;
    // When no resize was needed, fitted stays empty and the picture is kept as it is.
    return !fitted.HasPixels() || picture.TakePixels(fitted) == KIT_OK;
}

bool CThumbnailLoader::FitCopy(const CBitmapImage& picture, int clientWidth, int clientHeight, CBitmapImage& fitted)
{
    // Two pixels are left for a border: a 102x102 client fits pictures up to 100x100 unchanged.
    const int innerWidth = std::max(1, clientWidth - 2);
    const int innerHeight = std::max(1, clientHeight - 2);
    const int width = picture.GetWidth(), height = picture.GetHeight();
    if (width <= innerWidth && height <= innerHeight)
        return true;
    // The larger ratio keeps the aspect: 400x200 in a 102x102 client gives ratio 4, so the result
    // is 100x50.
    const double ratio = std::max(double(width) / innerWidth, double(height) / innerHeight);
    return fitted.Resample(picture, std::max(1, int(width / ratio)), std::max(1, int(height / ratio)), 2) == KIT_OK;
}
