#include "platform/kit/codecs/exif/KitExif.h"

#include <exiv2/exiv2.hpp>

#include <cstdint>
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

bool FindTag(const std::vector<std::uint8_t>& tiff, int tag, std::string& text)
{
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, tiff.data(), std::uint32_t(tiff.size()));
        for (const Exiv2::Exifdatum& datum : data)
            if (datum.tag() == tag) {
                text = datum.toString();
                return true;
            }
    } catch (...) {
        // exiv2 throws on malformed data; a file without readable EXIF simply has no tag
    }
    return false;
}

bool NamesCamera(const std::vector<std::uint8_t>& tiff)
{
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, tiff.data(), std::uint32_t(tiff.size()));
        for (const char* key : {"Exif.Image.Make", "Exif.Image.Model"}) {
            const auto datum = data.findKey(Exiv2::ExifKey(key));
            if (datum != data.end() && datum->toString().find_first_not_of(" \t") != std::string::npos)
                return true;
        }
    } catch (...) {
        // malformed EXIF names no camera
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
