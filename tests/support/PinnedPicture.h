#pragma once
// A pinned test output as a picture a reviewer can open: 8- or 16-bit RGB (written as PPM),
// RGBE (written as PFM of its decoded values, which read back as Float) or a whole file
// (written as it is). Two of them can be compared value by value to find where they differ most.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PinnedPicture {
    enum class Kind { Rgb8, Rgb16, Rgbe, Float, File };
    Kind kind = Kind::Rgb8;
    int width = 0;
    int height = 0;
    // Samples as in memory (16-bit and float ones in this machine's order), R, G, B (and E) a
    // pixel, top row first; for a File, its bytes.
    std::vector<std::uint8_t> bytes;
    std::string fileExtension;  // a File's, with the dot

    static PinnedPicture Rgb8(int width, int height, const std::uint8_t* rgb);
    static PinnedPicture Rgb16(int width, int height, const std::uint16_t* rgb);
    static PinnedPicture Rgbe(int width, int height, const std::uint8_t* rgbe);
    static PinnedPicture File(std::vector<std::uint8_t> bytes, const std::string& extension);

    // FNV-1a (64 bits) of the size and the bytes, as 16 hex digits.
    std::string Digest() const;
    // ".ppm", ".pfm" or the file's extension.
    std::string Extension() const;
    // The values a viewer sees, 3 a pixel (RGBE decoded); a File's bytes one a "pixel".
    std::vector<double> Values() const;
    int Channels() const { return kind == Kind::File ? 1 : 3; }

    // Writes the picture to path (creating folders); false when it cannot.
    bool Save(const std::string& path) const;
    // Reads what Save wrote for a picture of this kind (of any size; RGBE comes back as Float);
    // nothing when the file is missing or not such a picture.
    std::optional<PinnedPicture> LoadLike(const std::string& path) const;
};

// Where two pictures differ: "largest difference 3 at (x, y) G: pinned ..., now ...; n of m
// values differ" (for a file, at which byte), or how their sizes differ.
std::string DescribeDifference(const PinnedPicture& pinned, const PinnedPicture& now);

// FNV-1a, 64 bits, over any bytes added in order.
class Fnv1a {
public:
    void Add(const void* data, std::size_t size);
    void Add(int value) { Add(&value, sizeof value); }
    std::string Hex() const;

private:
    std::uint64_t m_hash = 0xcbf29ce484222325ull;
};
