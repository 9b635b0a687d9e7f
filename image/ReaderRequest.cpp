/*
 * Encodes requests and replies for the reader process in a fixed field order, and each writer here
 * must mirror its reader field for field. A picture travels as fourteen integers, its palette,
 * EXIF block, texts and path, then its pixels through CPixelOffer on the reader side and
 * CPixelTake on the program side. The program side bounds every length and count it reads (names
 * and paths 64 KiB, texts 4 KiB, EXIF 1 MiB, two pictures, one blob), so a cut short or forged
 * reply fails instead of allocating without limit.
 */
#include "image/ReaderRequest.h"

#include "image/PixelOffer.h"
#include "image/PixelTake.h"
#include "image/ReaderMessage.h"
#include "platform/base/SizeLimits.h"

#include <algorithm>
#include <cstring>

namespace {
// The two marks differ, so a reply read as a request, or the reverse, fails at its first value.
constexpr std::uint32_t kRequestMark = 0x48524451;  // "HRDQ"
constexpr std::uint32_t kReplyMark = 0x48524452;    // "HRDR"
constexpr std::size_t kMaxName = 1 << 16;
constexpr std::size_t kMaxText = 1 << 12;
constexpr std::size_t kMaxExif = 1 << 20;
constexpr std::uint32_t kMaxPictures = 2;
constexpr std::uint32_t kMaxBlobs = 1;
// Blobs are RAW pictures at most: 16-bit RGB at the size limit.
constexpr std::uint64_t kMaxBlobBytes = std::uint64_t(kMaxImagePixels) * 6;

}  // namespace

// keepDecoded goes as a 32-bit integer, and every int is widened or narrowed to std::int32_t, as
// Read expects.
void ReadRequest::Write(CReaderMessage& message) const
{
    message.Put(kRequestMark);
    message.Put(std::uint32_t(kind));
    message.PutString(name);
    message.PutString(opened);
    for (const int value : {type, page, decodeWidth, decodeHeight, clientWidth, clientHeight, int(keepDecoded)})
        message.Put<std::int32_t>(value);
    message.Put(cpuSeconds);
    message.Put(addressBytes);
}

// kind is taken as sent, unchecked; Run answers an unknown kind with KIT_ERR_BAD_PARAM. After a
// short read every later field reads as zero, so one Failed check at the end covers all of them.
bool ReadRequest::Read(CReaderMessage& message)
{
    if (message.Get<std::uint32_t>() != kRequestMark)
        return false;
    kind = ReadKind(message.Get<std::uint32_t>());
    name = message.GetString(kMaxName);
    opened = message.GetString(kMaxName);
    type = message.Get<std::int32_t>();
    page = message.Get<std::int32_t>();
    decodeWidth = message.Get<std::int32_t>();
    decodeHeight = message.Get<std::int32_t>();
    clientWidth = message.Get<std::int32_t>();
    clientHeight = message.Get<std::int32_t>();
    keepDecoded = message.Get<std::int32_t>() != 0;
    cpuSeconds = message.Get<std::uint32_t>();
    addressBytes = message.Get<std::uint64_t>();
    return !message.Failed();
}

// The order of these fourteen values fixes the indices Get uses: v[0] width, v[1] height, v[2]
// bits, v[3] palette count, v[4] to v[13] the rest in this order.
void CPictureTransfer::Put(CBitmapImage& p, CReaderMessage& message, CPixelOffer& offer)
{
    for (const int value : {p.m_nWidth, p.m_nHeight, p.m_nBits, p.m_nPaletteCount, p.m_nFileType, p.m_nTiffPage,
                            p.m_nResX, p.m_nResY, p.m_nResUnit, p.m_nSaveResX, p.m_nSaveResY, p.m_nSaveResUnit,
                            p.m_nFullWidth, p.m_nFullHeight})
        message.Put<std::int32_t>(value);
    message.PutBytes(p.m_palette, sizeof p.m_palette);
    message.PutBytes(p.m_exifBlock.data(), p.m_exifBlock.size());
    message.PutString(p.m_strExposureBias);
    message.Put(p.m_dExposureBias);
    message.PutString(p.m_strPath);
    // A picture without pixels offers 0 bytes, and Get then takes nothing.
    const std::size_t bytes = p.HasPixels() ? CBitmapImage::GetBufferSize(p.m_nWidth, p.m_nHeight, p.m_nBits) : 0;
    offer.Put(message, p.m_pPixels.get(), bytes);
}

// Reads the whole description before touching picture, so a failed or forged message leaves it
// unchanged.
bool CPictureTransfer::Get(CReaderMessage& message, CPixelTake& take, CBitmapImage& p)
{
    int v[14];
    for (int& value : v)
        value = message.Get<std::int32_t>();
    // The palette must come back at exactly its full size; a shorter one passes GetBytes but fails
    // the check below.
    const auto palette = message.GetBytes(sizeof p.m_palette);
    auto exif = message.GetBytes(kMaxExif);
    std::string biasText = message.GetString(kMaxText);
    const double bias = message.Get<double>();
    std::string path = message.GetString(kMaxName);
    const auto bytes = message.Get<std::uint64_t>();
    const int width = v[0], height = v[1], bits = v[2];
    if (message.Failed() || palette.size() != sizeof p.m_palette)
        return false;
    // Freed only after the description has been read in full.
    p.Free();
    if (bytes != 0) {
        // Only 1, 8 or 24 bits, a size CheckedPixelCount accepts, and a byte count equal to
        // GetBufferSize for that size, so the buffer taken always fits the picture it is attached
        // to.
        if ((bits != 1 && bits != 8 && bits != 24) || !CheckedPixelCount(width, height) ||
            bytes != CBitmapImage::GetBufferSize(width, height, bits))
            return false;
        PixelBuffer pixels = take.Take(message, std::size_t(bytes));
        if (!pixels)
            return false;
        p.AttachPixels(std::move(pixels), width, height, bits, v[3], nullptr);
        std::memcpy(p.m_palette, palette.data(), sizeof p.m_palette);
    }
    // Set whether or not pixels came, so a picture without pixels still carries its file type,
    // resolution and full size.
    p.m_nFileType = v[4], p.m_nTiffPage = v[5];
    p.m_nResX = v[6], p.m_nResY = v[7], p.m_nResUnit = v[8];
    p.m_nSaveResX = v[9], p.m_nSaveResY = v[10], p.m_nSaveResUnit = v[11];
    p.m_nFullWidth = v[12], p.m_nFullHeight = v[13];
    p.m_exifBlock = std::move(exif);
    p.m_strExposureBias = std::move(biasText);
    p.m_dExposureBias = bias;
    p.m_strPath = std::move(path);
    return true;
}

// Each offer.Put is read back on the program side as a 64-bit byte count followed by a take, the
// count of pictures and then of blobs telling how many follow.
void WriteReply(ReadReply& reply, const std::vector<std::pair<std::uint8_t*, std::size_t>>& blobs,
                CReaderMessage& message, CPixelOffer& offer)
{
    message.Put(kReplyMark);
    message.Put<std::int32_t>(reply.code);
    message.Put<std::int32_t>(int(reply.failure.problem));
    message.Put<std::int32_t>(reply.failure.error);
    message.PutString(reply.failure.path);
    for (const std::int32_t value : reply.values)
        message.Put(value);
    message.Put(reply.real);
    for (const std::string& text : reply.texts)
        message.PutString(text);
    message.Put<std::uint32_t>(std::uint32_t(reply.pictures.size()));
    for (auto& picture : reply.pictures)
        CPictureTransfer::Put(*picture, message, offer);
    message.Put<std::uint32_t>(std::uint32_t(blobs.size()));
    for (const auto& [data, size] : blobs)
        offer.Put(message, data, size);
}

// reply may be partly filled when this returns false; only a true result says it adds up.
bool ReadReplyFrom(CReaderMessage& message, CPixelTake& take, ReadReply& reply)
{
    if (message.Get<std::uint32_t>() != kReplyMark)
        return false;
    reply.code = message.Get<std::int32_t>();
    const int problem = message.Get<std::int32_t>();
    // A problem number outside the enum's range reads as kOther.
    reply.failure.problem =
        problem >= int(FileProblem::kNone) && problem <= int(FileProblem::kOther) ? FileProblem(problem) : FileProblem::kOther;
    reply.failure.error = message.Get<std::int32_t>();
    reply.failure.path = message.GetString(kMaxName);
    for (std::int32_t& value : reply.values)
        value = message.Get<std::int32_t>();
    reply.real = message.Get<double>();
    for (std::string& text : reply.texts)
        text = message.GetString(kMaxText);
    const auto pictures = message.Get<std::uint32_t>();
    // The count is checked before any picture is made.
    if (message.Failed() || pictures > kMaxPictures)
        return false;
    for (std::uint32_t i = 0; i < pictures; ++i) {
        // The picture is added before it is read, so after a false return the reply may hold one
        // that is incomplete.
        reply.pictures.push_back(std::make_unique<CBitmapImage>());
        if (!CPictureTransfer::Get(message, take, *reply.pictures.back()))
            return false;
    }
    const auto blobs = message.Get<std::uint32_t>();
    if (message.Failed() || blobs > kMaxBlobs)
        return false;
    for (std::uint32_t i = 0; i < blobs; ++i) {
        const auto bytes = message.Get<std::uint64_t>();
        if (message.Failed() || bytes > kMaxBlobBytes)
            return false;
        // A zero-length blob is kept as a null buffer with size 0 and takes nothing.
        if (bytes == 0) {
            reply.blobs.emplace_back(nullptr, 0);
            continue;
        }
        PixelBuffer data = take.Take(message, std::size_t(bytes));
        if (!data)
            return false;
        reply.blobs.emplace_back(std::move(data), std::size_t(bytes));
    }
    return !message.Failed();
}
