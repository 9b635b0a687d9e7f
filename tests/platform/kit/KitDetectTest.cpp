/*
 * Feeds byte sequences from memory to the format detector and checks which format constant it
 * returns. Some inputs carry fixed signatures, and some carry headers whose fields must agree with
 * the length of the data. The rest must stay unknown. Detect pads short input with zeros, so a
 * signature is judged with the header room a real file would give it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/codecs/KitDetect.h"

namespace {

// Takes the vector by value, so padding never changes the caller's bytes. A padTo of 0 leaves the
// input exactly as given, which the WBMP and empty cases rely on to test exact lengths.
int Detect(std::vector<std::uint8_t> bytes, std::size_t padTo = 0)
{
    if (bytes.size() < padTo)
        bytes.resize(padTo, 0);
    auto source = KitSource::FromMemory(bytes.data(), bytes.size());
    return KitDetectFormat(*source);
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

TEST(KitDetect, SignaturesNameTheirFormats)
{
    EXPECT_EQ(Detect({0xFF, 0xD8, 0xFF, 0xE0}, 64), KIT_FORMAT_JPEG);
    EXPECT_EQ(Detect({0x89, 'P', 'N', 'G', 13, 10, 26, 10}, 64), KIT_FORMAT_PNG);
    EXPECT_EQ(Detect(Bytes(std::string("BM") + std::string(12, '\0') + std::string("\x28\0\0\0", 4)), 64), KIT_FORMAT_BMP);
    EXPECT_EQ(Detect(Bytes(std::string("II*\0", 4)), 64), KIT_FORMAT_TIFF);
    EXPECT_EQ(Detect(Bytes(std::string("MM\0*", 4)), 64), KIT_FORMAT_TIFF);
    EXPECT_EQ(Detect(Bytes(std::string("8BPS\0\x01", 6)), 64), KIT_FORMAT_PSD);
    EXPECT_EQ(Detect({0xD7, 0xCD, 0xC6, 0x9A}, 64), KIT_FORMAT_WMF);
    EXPECT_EQ(Detect({1, 0, 9, 0, 0, 3}, 64), KIT_FORMAT_WMF);
    std::vector<std::uint8_t> emf(64, 0);
    emf[0] = 1;
    emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
    EXPECT_EQ(Detect(emf), KIT_FORMAT_EMF);
    // The PCD signature sits at offset 2048, so the buffer is 4096 zero bytes with the text copied
    // into the middle.
    std::vector<std::uint8_t> pcd(4096, 0);
    std::copy_n("PCD_IPI", 7, pcd.begin() + 2048);
    EXPECT_EQ(Detect(pcd), KIT_FORMAT_PCD);
    EXPECT_EQ(Detect({0x0A, 5, 1, 8}, 128), KIT_FORMAT_PCX);
}

TEST(KitDetect, WbmpAndTgaAreRecognisedByConsistentHeaders)
{
    // WBMP 9 x 2: two bytes a row.
    EXPECT_EQ(Detect({0, 0, 9, 2, 0xFF, 0x80, 0x00, 0x00}), KIT_FORMAT_WBMP);
    // No padding here: after the four header bytes, width 9 needs 2 bytes a row and height 2 needs
    // two rows, so 4 data bytes and 8 in all.
    EXPECT_EQ(Detect({0, 0, 9, 2, 0xFF, 0x80, 0x00}), KIT_FORMAT_UNKNOWN);  // one byte short
    // Uncompressed true-colour TGA 1 x 1.
    EXPECT_EQ(Detect({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3}), KIT_FORMAT_TGA);
    // Neither plain text nor an empty source may match any signature.
    EXPECT_EQ(Detect(Bytes("plain text, not a picture")), KIT_FORMAT_UNKNOWN);
    EXPECT_EQ(Detect({}), KIT_FORMAT_UNKNOWN);
}
