/*
 * Reads, checks, writes, names and lists colour-match profile files. A profile holds an int32
 * magic, an empty string, the thumbnail width and height, the thumbnail's width·height·3 bytes
 * with no row padding, 768 doubles ordered level by level as R, G, B, and then an int32 trailer.
 * Parsing checks every length before it touches the pixels, and it fills the reference only after
 * the whole file has passed. Listing and path resolution accept only profile names that resolve
 * directly inside the given folder.
 */
#include "tonemap/engine/finishing/ColorMatchProfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/base/RegularFile.h"
#include "platform/archive/ArchiveReader.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/base/SafeFileWriter.h"
#include "tonemap/engine/finishing/ColorMatch.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kProfileMagic = 12321;
constexpr std::int32_t kProfileTrailer = -1;
constexpr int kCdfCount = 3 * 256;
// Histogram sums may overshoot 1 by rounding.
constexpr double kCdfSlack = 1e-9;
// The largest profile, built from the fixed fields, the largest thumbnail allowed and the
// histograms. A larger file is refused before it is read.
constexpr std::size_t kMaxProfileBytes =
    4 + 1 + 8 + 3u * kProfileMaxWidth * kProfileMaxHeight + kCdfCount * sizeof(double) + 4;

bool Refuse(std::string& reason, const char* why)
{
    reason = why;
    return false;
}

bool ReadCdfs(CArchiveReader& ar, double (&cdf)[3][256], std::string& reason)
{
    // Level outer and channel inner, the same order SerializeColorMatchProfile writes in.
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            double value = 0;
            if (!ar.ReadDouble(value))
                return Refuse(reason, "the histograms are cut short");
            if (!std::isfinite(value) || value < 0.0 || value > 1.0 + kCdfSlack)
                return Refuse(reason, "a histogram value lies outside 0..1");
            cdf[c][i] = value;
        }
    }
    return true;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool IsProfileFileName(const std::string& name)
{
    // A bare ".cmf" is rejected by the length test.
    return (EndsWith(name, ".cmf") && name.size() > 4) || name == kLastMatchFileName;
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

bool ParseColorMatchProfile(std::span<const std::uint8_t> bytes, ColorMatchReference& reference, std::string& reason)
{
    CArchiveReader ar(bytes);
    std::int32_t magic = 0, width = 0, height = 0;
    std::string empty;
    if (!ar.ReadInt32(magic) || !ar.ReadString(empty) || !ar.ReadInt32(width) || !ar.ReadInt32(height))
        return Refuse(reason, "the header is cut short");
    if (width < 1 || width > kProfileMaxWidth || height < 1 || height > kProfileMaxHeight)
        return Refuse(reason, "the thumbnail size is out of range");
    const std::size_t pixelBytes = 3u * std::size_t(width) * std::size_t(height);
    // The pixel pointer is taken only after this check, so it and the histogram reads stay inside
    // the buffer.
    if (ar.Remaining() < pixelBytes + kCdfCount * sizeof(double))
        return Refuse(reason, "the file is cut short");
    const std::uint8_t* pixels = bytes.data() + ar.Position();
    ar.Skip(pixelBytes);
    double cdf[3][256];
    if (!ReadCdfs(ar, cdf, reason))
        return false;
    std::int32_t trailer = 0;
    // A file may end right after the histograms or carry exactly one more int32; anything else is
    // refused.
    if (ar.Remaining() != 0 && (!ar.ReadInt32(trailer) || ar.Remaining() != 0))
        return Refuse(reason, "unexpected bytes after the histograms");
    CBitmapImage thumb;
    if (thumb.CreateFromRgb24(pixels, width, height) != 0)
        return Refuse(reason, "out of memory");
    reference.thumb.TakePixels(thumb);
    std::memcpy(reference.cdf, cdf, sizeof cdf);
    return true;
}

bool ReadColorMatchProfileFile(const std::string& path, ColorMatchReference& reference, std::string& reason)
{
    std::vector<std::uint8_t> bytes;
    switch (ReadSmallRegularFile(path, kMaxProfileBytes, bytes)) {
    case SmallFileRead::kRead: break;
    case SmallFileRead::kCannotOpen: return Refuse(reason, "cannot open the file");
    case SmallFileRead::kCannotRead: return Refuse(reason, "cannot read the file");
    case SmallFileRead::kTooLarge: return Refuse(reason, "too large for a profile");
    }
    return ParseColorMatchProfile(bytes, reference, reason);
}

std::vector<std::uint8_t> SerializeColorMatchProfile(const CBitmapImage& thumb, const double (&cdf)[3][256])
{
    CArchiveWriter ar;
    ar.WriteInt32(kProfileMagic);
    ar.WriteString("");
    ar.WriteInt32(thumb.GetWidth());
    ar.WriteInt32(thumb.GetHeight());
    const std::uint8_t* pixels = thumb.GetPixels();
    const std::size_t rowBytes = 3u * std::size_t(thumb.GetWidth());
    // Rows are read with the image's row stride but written 3·width bytes long, which matches the
    // layout the parser expects.
    for (int y = 0; y < thumb.GetHeight(); ++y)
        ar.WriteBytes(pixels + std::size_t(y) * std::size_t(thumb.GetRowBytes()), rowBytes);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            ar.WriteDouble(cdf[c][i]);
    ar.WriteInt32(kProfileTrailer);
    return ar.Bytes();
}

bool WriteColorMatchProfileFile(const std::string& path, const CBitmapImage& thumb, const double (&cdf)[3][256])
{
    // The same upper size limits the parser enforces, so a written file can be read back.
    if (!thumb.HasPixels() || thumb.GetBits() != 24 || thumb.GetWidth() > kProfileMaxWidth ||
        thumb.GetHeight() > kProfileMaxHeight)
        return false;
    const std::vector<std::uint8_t> bytes = SerializeColorMatchProfile(thumb, cdf);
    return WriteFileSafely(path, bytes.data(), bytes.size(), LinkRule::kRefuse);
}

std::string CleanProfileName(const std::string& name)
{
    static constexpr std::string_view kReplaced = " #%/:,;\"'&^@?|<>*";
    std::string clean = name;
    for (char& c : clean) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control characters too: a file name should print as one line.
        if (kReplaced.find(c) != std::string_view::npos || u < 0x20 || u == 0x7F)
            c = '_';
    }
    // The result never starts with a dot. For example, "my/look: v2" becomes "my_look__v2".
    if (!clean.empty() && clean[0] == '.')
        clean[0] = '_';
    return clean;
}

std::string ProfileFileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolveProfilePath(const std::string& folder, const std::string& stored)
{
    // Only the last path component of a stored name is used.
    const std::string name = ProfileFileName(stored);
    if (folder.empty() || !IsProfileFileName(name))
        return {};
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::path(folder), error);
    if (error)
        return {};
    const fs::path resolved = fs::weakly_canonical(base / name, error);
    // A name that canonicalises into another folder or under another name, for example through a
    // link, gives an empty string.
    if (error || resolved.parent_path() != base || resolved.filename() != name)
        return {};
    return resolved.string();
}

std::vector<std::string> ListColorMatchProfiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // Any error, including one from symlink_status, ends the listing with the names gathered so
    // far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // symlink_status does not follow links, so only plain regular files are listed.
        if (EndsWith(name, ".cmf") && it->symlink_status(error).type() == fs::file_type::regular)
            names.push_back(name);
    }
    // Sorted without regard to case, then each name is resolved, and names that fail to resolve
    // are dropped.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); });
    std::vector<std::string> paths;
    for (const std::string& name : names)
        if (std::string path = ResolveProfilePath(folder, name); !path.empty())
            paths.push_back(std::move(path));
    return paths;
}

std::string ProfileDisplayName(const std::string& path)
{
    std::string name = ProfileFileName(path);
    // "my_look.cmf" becomes "my look".
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos)
        name.resize(dot);
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

bool MakeReferenceThumbnail(const CBitmapImage& picture24, CBitmapImage& thumb)
{
    if (!picture24.HasPixels())
        return false;
    const ThumbnailSize size = FitThumbnailSize(picture24.GetWidth(), picture24.GetHeight());
    return thumb.Resample(picture24, size.width, size.height, 2) == 0;
}

bool MakeColorMatchReference(const CBitmapImage& picture, ColorMatchReference& reference)
{
    CBitmapImage expanded;
    // The histograms come from the full-size 24-bit source, not from the thumbnail. On failure the
    // reference is left as it was.
    const CBitmapImage* source = picture.As24Bit(expanded);
    CBitmapImage thumb;
    if (!source || !MakeReferenceThumbnail(*source, thumb))
        return false;
    reference.thumb.TakePixels(thumb);
    ComputeChannelCdfs(*source, reference.cdf[0], reference.cdf[1], reference.cdf[2]);
    return true;
}
