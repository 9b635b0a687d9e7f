/*
 * Holds a test's output picture as raw bytes together with a kind and size. It hashes the picture
 * and moves it to and from disk as PPM for 8- and 16-bit RGB, PFM for RGBE and float, or as a
 * file's bytes unchanged. Values turns any kind into one double per sample, which
 * DescribeDifference uses to compare a pinned picture with the current one. Save writes Header
 * then FileBody; LoadLike expects exactly that header and converts samples back into the in-memory
 * layout, with RGBE returning as float.
 */
#include "PinnedPicture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const char* const kChannelNames[] = {"R", "G", "B"};

// Yields an empty vector when the file cannot be opened.
std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteAll(const std::string& path, const std::string& header, const std::vector<std::uint8_t>& body)
{
    std::error_code ignored;
    // Creates the parent folders first, so pinned-mismatches or a case's subfolder need not exist;
    // any failure shows up as a bad stream.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(header.data(), std::streamsize(header.size()));
    out.write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));
    return out.good();
}

// What follows the expected header in file; nothing when the file starts otherwise.
std::optional<std::vector<std::uint8_t>> BodyAfter(const std::vector<std::uint8_t>& file, const std::string& header)
{
    if (file.size() < header.size() || std::memcmp(file.data(), header.data(), header.size()) != 0)
        return std::nullopt;
    return std::vector<std::uint8_t>(file.begin() + std::ptrdiff_t(header.size()), file.end());
}

std::string Header(const PinnedPicture& p)
{
    switch (p.kind) {
    case PinnedPicture::Kind::Rgb8:
        // The width, height and maximum value each end in a newline; LoadLike rebuilds this exact
        // text to locate the body.
        return "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    case PinnedPicture::Kind::Rgb16:
        return "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n65535\n";
    case PinnedPicture::Kind::Rgbe:
    case PinnedPicture::Kind::Float:
        // A negative scale marks PFM data as little-endian.
        return "PF\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n-1.0\n";
    case PinnedPicture::Kind::File:
        break;
    }
    return {};
}

// PPM samples are big-endian; PFM rows run bottom to top in little-endian floats.
std::vector<std::uint8_t> FileBody(const PinnedPicture& p)
{
    // 8-bit samples are already in file order, and file bytes are written exactly as kept.
    if (p.kind == PinnedPicture::Kind::Rgb8 || p.kind == PinnedPicture::Kind::File)
        return p.bytes;
    const std::size_t row = std::size_t(p.width) * 3;
    std::vector<std::uint8_t> body;
    if (p.kind == PinnedPicture::Kind::Rgb16) {
        // Samples are held in machine order, and each is written high byte first.
        for (std::size_t i = 0; i + 1 < p.bytes.size(); i += 2) {
            std::uint16_t v;
            std::memcpy(&v, &p.bytes[i], 2);
            body.push_back(std::uint8_t(v >> 8));
            body.push_back(std::uint8_t(v));
        }
        return body;
    }
    // RGBE is written via Values, so it is stored decoded as floats. Rows are reversed: for height
    // 2, row 1 is written before row 0.
    const std::vector<double> values = p.Values();
    for (int y = p.height - 1; y >= 0; --y)
        for (std::size_t i = 0; i < row; ++i) {
            const float f = float(values[std::size_t(y) * row + i]);
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            for (int b = 0; b < 4; ++b)
                body.push_back(std::uint8_t(bits >> (8 * b)));
        }
    return body;
}

}  // namespace

PinnedPicture PinnedPicture::Rgb8(int width, int height, const std::uint8_t* rgb)
{
    return {Kind::Rgb8, width, height, {rgb, rgb + std::size_t(width) * height * 3}, {}};
}

PinnedPicture PinnedPicture::Rgb16(int width, int height, const std::uint16_t* rgb)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rgb);
    // The samples are copied byte for byte in machine order, 6 bytes per pixel.
    return {Kind::Rgb16, width, height, {bytes, bytes + std::size_t(width) * height * 6}, {}};
}

PinnedPicture PinnedPicture::Rgbe(int width, int height, const std::uint8_t* rgbe)
{
    return {Kind::Rgbe, width, height, {rgbe, rgbe + std::size_t(width) * height * 4}, {}};
}

PinnedPicture PinnedPicture::File(std::vector<std::uint8_t> bytes, const std::string& extension)
{
    // A file counts as one row as wide as its byte count, so size changes and byte positions can
    // be reported.
    const int size = int(bytes.size());
    return {Kind::File, size, 1, std::move(bytes), extension};
}

std::string PinnedPicture::Digest() const
{
    Fnv1a hash;
    // The size is hashed before the bytes, so the same bytes in another shape give another digest.
    hash.Add(width);
    hash.Add(height);
    hash.Add(bytes.data(), bytes.size());
    return hash.Hex();
}

std::string PinnedPicture::Extension() const
{
    return kind == Kind::File ? fileExtension : kind == Kind::Rgbe || kind == Kind::Float ? ".pfm" : ".ppm";
}

std::vector<double> PinnedPicture::Values() const
{
    std::vector<double> values;
    switch (kind) {
    case Kind::Rgb8:
    case Kind::File:
        values.assign(bytes.begin(), bytes.end());
        break;
    case Kind::Rgb16:
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            std::uint16_t v;
            std::memcpy(&v, &bytes[i], 2);
            values.push_back(v);
        }
        break;
    // Each mantissa is scaled by the shared fourth byte; for example, mantissa 128 with E = 137
    // gives 128 × 2 = 256.
    case Kind::Rgbe:
        // mantissa x 2^(E - 136), E = 0 black: exact in a float.
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                values.push_back(bytes[i + 3] ? std::ldexp(double(bytes[i + std::size_t(c)]), bytes[i + 3] - 136) : 0.0);
        break;
    case Kind::Float:
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            float v;
            std::memcpy(&v, &bytes[i], 4);
            values.push_back(v);
        }
        break;
    }
    return values;
}

bool PinnedPicture::Save(const std::string& path) const
{
    return WriteAll(path, Header(*this), FileBody(*this));
}

std::optional<PinnedPicture> PinnedPicture::LoadLike(const std::string& path) const
{
    // Returns nothing for a missing file, and the report then says the pinned picture is missing.
    if (!std::filesystem::exists(path))
        return std::nullopt;
    const std::vector<std::uint8_t> file = ReadAll(path);
    if (kind == Kind::File)
        return File(file, fileExtension);
    // The size comes from the file; the rest of the header must be what Save writes.
    PinnedPicture loaded{kind == Kind::Rgbe ? Kind::Float : kind, 0, 0, {}, {}};
    // Only the first 64 bytes are parsed, enough for the magic word and two numbers. The magic
    // word itself is not compared, since BodyAfter checks the whole header.
    std::istringstream fields(std::string(file.begin(), file.begin() + std::ptrdiff_t(std::min<std::size_t>(file.size(), 64))));
    std::string magic;
    if (!(fields >> magic >> loaded.width >> loaded.height))
        return std::nullopt;
    const std::optional<std::vector<std::uint8_t>> body = BodyAfter(file, Header(loaded));
    // The body must be exactly width × height × 3 samples at 1, 2 or 4 bytes each; for example, a
    // 4 x 2 Rgb16 picture needs 48 bytes.
    const std::size_t values = std::size_t(loaded.width) * std::size_t(loaded.height) * 3;
    const std::size_t sampleBytes = loaded.kind == Kind::Rgb8 ? 1 : loaded.kind == Kind::Rgb16 ? 2 : 4;
    if (!body || body->size() != values * sampleBytes)
        return std::nullopt;
    if (loaded.kind == Kind::Rgb8)
        loaded.bytes = *body;
    for (std::size_t i = 0; loaded.kind == Kind::Rgb16 && i < values; ++i) {
        // Joins the big-endian pair and stores it back in machine order, as Rgb16 holds it.
        const std::uint16_t v = std::uint16_t((*body)[2 * i] << 8 | (*body)[2 * i + 1]);
        const auto* sample = reinterpret_cast<const std::uint8_t*>(&v);
        loaded.bytes.insert(loaded.bytes.end(), sample, sample + 2);
    }
    if (loaded.kind == Kind::Float) {
        // Back to top row first, in this machine's float order.
        const std::size_t rowBytes = std::size_t(loaded.width) * 12;
        for (int y = loaded.height - 1; y >= 0; --y)
            for (std::size_t i = 0; i < rowBytes; i += 4) {
                const std::uint8_t* le = &(*body)[std::size_t(y) * rowBytes + i];
                // The bytes are assembled as little-endian whatever the host's order.
                const std::uint32_t bits = std::uint32_t(le[0]) | std::uint32_t(le[1]) << 8 |
                                           std::uint32_t(le[2]) << 16 | std::uint32_t(le[3]) << 24;
                const auto* sample = reinterpret_cast<const std::uint8_t*>(&bits);
                loaded.bytes.insert(loaded.bytes.end(), sample, sample + 4);
            }
    }
    return loaded;
}

std::string DescribeDifference(const PinnedPicture& pinned, const PinnedPicture& now)
{
    std::ostringstream text;
    // For pictures a size change ends the report, because positions no longer line up. For files
    // the common prefix is still compared.
    if (pinned.width != now.width || pinned.height != now.height) {
        text << "the size changed from " << pinned.width << " x " << pinned.height << " to " << now.width << " x "
             << now.height;
        if (now.kind != PinnedPicture::Kind::File)
            return text.str();
    }
    const std::vector<double> a = pinned.Values(), b = now.Values();
    const std::size_t common = std::min(a.size(), b.size());
    // worst and first start past the end; they are only read after at least one difference has set
    // them.
    std::size_t worst = common, differing = 0, first = common;
    double largest = 0.0;
    for (std::size_t i = 0; i < common; ++i) {
        const double d = std::fabs(a[i] - b[i]);
        if (d == 0.0)
            continue;
        ++differing;
        first = std::min(first, i);
        if (d > largest)
            largest = d, worst = i;
    }
    // Adds a separator only when size text is already written.
    if (text.tellp() > 0)
        text << ", ";
    if (differing == 0)
        return text.str() + (a.size() == b.size() ? "the same values in other bytes" : "a longer or shorter file");
    const int channels = now.Channels();
    // Turns the flat index into a position; with 3 channels and width 3, index 14 is pixel 4,
    // which is (1, 1), channel B.
    const std::size_t pixel = worst / std::size_t(channels);
    text << "largest difference " << largest;
    if (now.kind == PinnedPicture::Kind::File)
        text << " at byte " << worst << " (first at byte " << first << ")";
    else
        text << " at (" << pixel % std::size_t(now.width) << ", " << pixel / std::size_t(now.width) << ") "
             << kChannelNames[worst % std::size_t(channels)];
    text << ": pinned " << a[worst] << ", now " << b[worst] << "; " << differing << " of " << common
         << " values differ";
    return text.str();
}

void Fnv1a::Add(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        m_hash = (m_hash ^ bytes[i]) * 0x100000001b3ull;
}

std::string Fnv1a::Hex() const
{
    char text[17];
    // Sixteen hex digits with leading zeros, so every digest is the same length.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_hash));
    return text;
}
