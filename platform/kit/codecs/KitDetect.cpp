/*
 * Guesses a picture file's format from its leading bytes, plus an 18-byte look at the file's end
 * for TGA. KitDetectFormat fills one Probe with up to 2056 leading bytes and the file size, then
 * tries tests in a fixed order and returns the first that matches. Each test reads the Probe only
 * through its bounds-checked helpers, which yield 0 past the bytes read, so short files cannot be
 * over-read. Formats with firm signatures are tried first; WBMP and TGA, judged only by header
 * consistency, come last so that a stronger match wins.
 */
#include "platform/kit/codecs/KitDetect.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kit/KitError.h"

namespace {

constexpr std::size_t kProbeBytes = 2048 + 8;  // Photo CD's signature sits at 2048

// bytes holds what was actually read, possibly fewer than kProbeBytes; tgaFooter is set only when
// the footer lay beyond those bytes.
struct Probe {
    std::vector<std::uint8_t> bytes;
    std::uint64_t fileSize = 0;
    bool tgaFooter = false;

    bool Has(std::size_t offset, const char* text) const
    {
        const std::size_t n = std::strlen(text);
        // Fails rather than reading past the end when the probe is too short for the text.
        return bytes.size() >= offset + n && std::memcmp(bytes.data() + offset, text, n) == 0;
    }
    // Offsets past the bytes read give 0, so Le16 and Le32 on a short file yield partial or zero
    // values instead of reading out of range.
    unsigned U8(std::size_t offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
    unsigned Le16(std::size_t offset) const { return U8(offset) | (U8(offset + 1) << 8); }
    std::uint32_t Le32(std::size_t offset) const { return Le16(offset) | (std::uint32_t(Le16(offset + 2)) << 16); }
};

bool IsBmp(const Probe& p)
{
    // Offset 14 holds the information header's size; only the sizes listed here are taken as BMP.
    const std::uint32_t headerSize = p.Le32(14);
    return p.Has(0, "BM") && (headerSize == 12 || headerSize == 40 || headerSize == 52 || headerSize == 56 ||
                              headerSize == 64 || headerSize == 108 || headerSize == 124);
}

bool IsTiff(const Probe& p)
{
    // Byte 42 marks classic TIFF and 43 BigTIFF; "II*" and "II+" are the same markers in
    // little-endian order.
    const bool bigEndian = p.Has(0, "MM") && p.U8(2) == 0 && (p.U8(3) == 42 || p.U8(3) == 43);
    return p.Has(0, "II*") || p.Has(0, "II+") || bigEndian;
}

bool IsPcx(const Probe& p)
{
    const unsigned version = p.U8(1), encoding = p.U8(2), bits = p.U8(3);
    // A whole 128-byte header must be present; version 1 and versions above 5 are rejected.
    return p.bytes.size() >= 128 && p.U8(0) == 0x0A && version <= 5 && version != 1 && encoding <= 1 &&
           (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

bool IsWmf(const Probe& p)
{
    if (p.Le32(0) == 0x9AC6CDD7)
        return true;  // placeable metafile
    const unsigned type = p.Le16(0), headerWords = p.Le16(2), version = p.Le16(4);
    // Without the placeable key, a plain metafile header must give type 1 or 2, a 9-word header
    // and version 0x0100 or 0x0300.
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

bool IsEmf(const Probe& p)
{
    // An EMF starts with a header record of type 1, and that record carries " EMF" at offset 40.
    return p.Le32(0) == 1 && p.Has(40, " EMF");
}

bool IsPsd(const Probe& p)
{
    // Bytes 4 and 5 are the big-endian version, 1 or 2.
    return p.Has(0, "8BPS") && p.U8(4) == 0 && (p.U8(5) == 1 || p.U8(5) == 2);
}

// WBMP type 0: two zero bytes, width and height as multi-byte integers, then exactly the rows.
bool IsWbmp(const Probe& p)
{
    if (p.U8(0) != 0 || p.U8(1) != 0)
        return false;
    std::size_t offset = 2;
    // size[0] is the width and size[1] the height, each at most 4 bytes of 7 bits; the top bit of
    // a byte means another byte follows, so 0x81 0x00 gives 128.
    std::uint64_t size[2] = {0, 0};
    for (std::uint64_t& value : size) {
        for (int i = 0;; ++i) {
            if (i == 4 || offset >= p.bytes.size())
                return false;
            const unsigned byte = p.U8(offset++);
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                break;
        }
        if (value == 0)
            return false;
    }
    // The file must hold exactly the rows: width 10 and height 4 give 2 bytes per row, 8 in all,
    // after a 4-byte header, so only a 12-byte file matches.
    return offset + (size[0] + 7) / 8 * size[1] == p.fileSize;
}

bool IsTga(const Probe& p)
{
    if (p.bytes.size() < 18)
        return false;
    // A file that fit wholly in the probe has its last 18 bytes checked here; a longer one relies
    // on the footer read in KitDetectFormat.
    if (p.tgaFooter || (p.bytes.size() == p.fileSize && p.Has(std::size_t(p.fileSize) - 18, "TRUEVISION-XFILE")))
        return true;
    const unsigned mapType = p.U8(1), imageType = p.U8(2), depth = p.U8(16);
    const bool mapped = imageType == 1 || imageType == 9;
    const bool known = mapped || imageType == 2 || imageType == 3 || imageType == 10 || imageType == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    const unsigned mapDepth = p.U8(7);
    const bool mapOk = mapped ? mapType == 1 && (mapDepth == 15 || mapDepth == 16 || mapDepth == 24 || mapDepth == 32)
                              : mapType == 0;
    // Width and height must be nonzero and the descriptor's top two bits clear.
    return known && depthOk && mapOk && p.Le16(12) > 0 && p.Le16(14) > 0 && (p.U8(17) & 0xC0) == 0;
}

}  // namespace

int KitDetectFormat(KitSource& source)
{
    Probe p;
    p.fileSize = source.Size();
    p.bytes.resize(kProbeBytes);
    source.Rewind();
    // Shrinking to the count read lets bytes.size() show when the whole file fit in the probe.
    p.bytes.resize(source.Read(p.bytes.data(), p.bytes.size()));
    // TGA's footer lives at the end of the file; look for it there when the file is longer.
    if (p.fileSize > p.bytes.size() && p.fileSize >= 18 && source.Seek(p.fileSize - 18)) {
        char footer[18];
        p.tgaFooter = source.Read(footer, 18) == 18 && std::memcmp(footer, "TRUEVISION-XFILE", 16) == 0;
    }
    source.Rewind();
    // Success is recorded even when the result is KIT_FORMAT_UNKNOWN.
    KitSetLastError(KIT_OK);
    if (p.Has(0, "\xFF\xD8\xFF"))
        return KIT_FORMAT_JPEG;
    if (p.Has(0, "\x89PNG\r\n\x1A\n"))
        return KIT_FORMAT_PNG;
    if (IsBmp(p))
        return KIT_FORMAT_BMP;
    if (IsTiff(p))
        return KIT_FORMAT_TIFF;
    if (IsPsd(p))
        return KIT_FORMAT_PSD;
    if (IsEmf(p))
        return KIT_FORMAT_EMF;
    if (IsWmf(p))
        return KIT_FORMAT_WMF;
    if (p.Has(2048, "PCD_IPI"))
        return KIT_FORMAT_PCD;
    if (IsPcx(p))
        return KIT_FORMAT_PCX;
    if (IsWbmp(p))
        return KIT_FORMAT_WBMP;
    if (IsTga(p))
        return KIT_FORMAT_TGA;
    return KIT_FORMAT_UNKNOWN;
}
