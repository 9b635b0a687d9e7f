#include "platform/kit/codecs/exif/KitExif.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kit/KitError.h"

namespace {

constexpr int kMaxJpegSegments = 64;

bool ReadExact(KitSource& source, std::uint8_t* buffer, std::size_t size)
{
    return source.Read(buffer, size) == size;
}

// The TIFF structure inside a JPEG's "Exif" APP1 segment, searched before the image data.
bool JpegExifPayload(KitSource& source, std::vector<std::uint8_t>& tiff)
{
    std::uint8_t head[2];
    if (!ReadExact(source, head, 2) || head[0] != 0xFF || head[1] != 0xD8)
        return false;
    for (int segment = 0; segment < kMaxJpegSegments; ++segment) {
        std::uint8_t marker[4];
        if (!ReadExact(source, marker, 4) || marker[0] != 0xFF)
            return false;
        const int code = marker[1];
        const std::size_t length = (std::size_t(marker[2]) << 8) | marker[3];
        if (code == 0xDA || code == 0xD9 || length < 2)
            return false;  // image data reached without an EXIF segment
        std::vector<std::uint8_t> payload(length - 2);
        if (!ReadExact(source, payload.data(), payload.size()))
            return false;
        static const std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
        if (code == 0xE1 && payload.size() > 6 && std::equal(kExifId, kExifId + 6, payload.begin())) {
            tiff.assign(payload.begin() + 6, payload.end());
            return true;
        }
    }
    return false;
}

// The TIFF structure of an EXIF segment, read only within the segment's own bytes.
class ExifTiff {
public:
    explicit ExifTiff(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes)
    {
        m_valid = bytes.size() >= 8 && ((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M'));
        m_bigEndian = m_valid && bytes[0] == 'M';
        m_valid = m_valid && Word(2) == 42;
    }

    bool Valid() const { return m_valid; }
    bool Fits(std::uint64_t at, std::uint64_t bytes) const { return at <= m_bytes.size() && bytes <= m_bytes.size() - at; }
    std::uint32_t Byte(std::uint64_t at) const { return Fits(at, 1) ? m_bytes[std::size_t(at)] : 0; }
    std::uint32_t Word(std::uint64_t at) const
    {
        if (!Fits(at, 2))
            return 0;
        const std::uint8_t* p = &m_bytes[std::size_t(at)];
        return m_bigEndian ? std::uint32_t(p[0]) << 8 | p[1] : std::uint32_t(p[1]) << 8 | p[0];
    }
    std::uint32_t Long(std::uint64_t at) const
    {
        return m_bigEndian ? Word(at) << 16 | Word(at + 2) : Word(at + 2) << 16 | Word(at);
    }
    std::size_t Size() const { return m_bytes.size(); }

private:
    const std::vector<std::uint8_t>& m_bytes;
    bool m_valid = false;
    bool m_bigEndian = false;
};

enum : std::uint32_t { kTypeByte = 1, kTypeAscii = 2, kTypeShort = 3, kTypeLong = 4, kTypeRational = 5, kTypeSignedLong = 9,
                       kTypeSignedRational = 10 };

// An ASCII entry's text, up to its first zero byte.
std::string AsciiText(const ExifTiff& tiff, std::uint64_t entry, std::uint32_t count)
{
    const std::uint64_t at = count <= 4 ? entry + 8 : tiff.Long(entry + 8);
    if (count == 0 || !tiff.Fits(at, count))
        return {};
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) {
        const char c = char(tiff.Byte(at + i));
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

// The value of an entry as text: ASCII as it stands, rationals as "numerator/denominator",
// whole numbers as they are, several values apart by spaces. Empty for other types.
std::string ValueText(const ExifTiff& tiff, std::uint64_t entry)
{
    const std::uint32_t type = tiff.Word(entry + 2), count = tiff.Long(entry + 4);
    if (type == kTypeAscii)
        return AsciiText(tiff, entry, count);
    const std::uint64_t unit = type == kTypeRational || type == kTypeSignedRational ? 8
                               : type == kTypeLong || type == kTypeSignedLong  ? 4
                               : type == kTypeShort                            ? 2
                               : type == kTypeByte                             ? 1
                                                                               : 0;
    const std::uint64_t bytes = unit * count;
    const std::uint64_t at = bytes <= 4 ? entry + 8 : tiff.Long(entry + 8);
    if (unit == 0 || count == 0 || !tiff.Fits(at, bytes))
        return {};
    const bool isSigned = type == kTypeSignedRational || type == kTypeSignedLong;
    const auto number = [&](std::uint32_t v) {
        return isSigned ? std::to_string(std::int32_t(v)) : std::to_string(v);
    };
    std::string text;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t v = at + i * unit;
        text += i ? " " : "";
        if (unit == 8)
            text += number(tiff.Long(v)) + "/" + number(tiff.Long(v + 4));
        else
            text += number(unit == 4 ? tiff.Long(v) : unit == 2 ? tiff.Word(v) : tiff.Byte(v));
    }
    return text;
}

// The tag, searched in every directory the structure reaches (the chain from the first, and
// the EXIF, GPS, interoperability and sub-image directories), each at most once. No more
// entries are looked at than the segment can hold apart, so a structure of overlapping or
// looping directories costs no more than its bytes.
bool FindTag(const std::vector<std::uint8_t>& bytes, int tag, std::string& text)
{
    const ExifTiff tiff(bytes);
    if (!tiff.Valid())
        return false;
    enum : std::uint32_t { kSubImages = 0x014A, kExif = 0x8769, kGps = 0x8825, kInterop = 0xA005 };
    std::uint64_t entriesLeft = tiff.Size() / 12 + 1;
    std::deque<std::uint32_t> directories = {tiff.Long(4)};
    std::set<std::uint32_t> seen;
    while (!directories.empty()) {
        const std::uint32_t at = directories.front();
        directories.pop_front();
        if (!seen.insert(at).second || !tiff.Fits(at, 2))
            continue;
        const std::uint32_t count = tiff.Word(at);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entry = std::uint64_t(at) + 2 + std::uint64_t(i) * 12;
            if (entriesLeft-- == 0 || !tiff.Fits(entry, 12))
                return false;
            const std::uint32_t entryTag = tiff.Word(entry);
            if (int(entryTag) == tag) {
                text = ValueText(tiff, entry);
                return !text.empty();
            }
            if (entryTag == kExif || entryTag == kGps || entryTag == kInterop)
                directories.push_back(tiff.Long(entry + 8));
            else if (entryTag == kSubImages && tiff.Long(entry + 4) == 1)
                directories.push_back(tiff.Long(entry + 8));
        }
        if (tiff.Fits(std::uint64_t(at) + 2 + std::uint64_t(count) * 12, 4))
            directories.push_back(tiff.Long(std::uint64_t(at) + 2 + std::uint64_t(count) * 12));
    }
    return false;
}

// A maker or a model that is more than blanks: what a camera writes, and editors don't.
bool NamesCamera(const std::vector<std::uint8_t>& tiff)
{
    enum : int { kMake = 271, kModel = 272 };
    for (const int tag : {kMake, kModel}) {
        std::string text;
        if (FindTag(tiff, tag, text) && text.find_first_not_of(" \t") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

bool KitHasCameraExif(KitSource& source)
{
    std::vector<std::uint8_t> tiff;
    source.Rewind();
    const bool found = JpegExifPayload(source, tiff) && NamesCamera(tiff);
    source.Rewind();
    KitSetLastError(KIT_OK);
    return found;
}

bool KitFileHasCameraExif(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return false;
    struct stat st {};
    bool camera = false;
    if (::fstat(descriptor, &st) == 0 && S_ISREG(st.st_mode)) {
        // The file just checked, opened again through its descriptor: no other file can take
        // its name meanwhile. The segments are read only up to the EXIF one.
        auto source = KitSource::FromFile("/proc/self/fd/" + std::to_string(descriptor));
        camera = source && KitHasCameraExif(*source);
    }
    ::close(descriptor);
    return camera;
}

bool KitGetExifText(KitSource& source, int tag, std::string& text)
{
    text.clear();
    std::vector<std::uint8_t> tiff;
    source.Rewind();
    // Only a JPEG's own segment is read: any other file gives no EXIF, never a parse of its body.
    const bool found = JpegExifPayload(source, tiff) && FindTag(tiff, tag, text);
    source.Rewind();
    KitSetLastError(KIT_OK);
    return found;
}
