#include <gtest/gtest.h>

#include <magick/api.h>

#include <cstring>

#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/kit/KitMagick.h"
#include "platform/kit/KitRasterHeader.h"

namespace {

// Writes a picture with GraphicsMagick itself: the peer's own writer makes the fixture.
void WriteWithMagick(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height,
                     bool palette)
{
    InitializeMagick(nullptr);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* image = ConstituteImage(width, height, "RGB", CharPixel, rgb.data(), &exception);
    ASSERT_NE(image, nullptr);
    if (palette)
        SetImageType(image, PaletteType);
    ImageInfo* info = CloneImageInfo(nullptr);
    std::snprintf(image->filename, sizeof image->filename, "%s", path.c_str());
    ASSERT_TRUE(WriteImage(info, image));
    DestroyImageInfo(info);
    DestroyImage(image);
    DestroyExceptionInfo(&exception);
}

}  // namespace

TEST(KitMagick, PaletteBmpReadsAsIndicesWithItsPaletteOrAsColours)
{
    TempDir dir;
    std::vector<std::uint8_t> rgb(6 * 4 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = std::uint8_t(i % 2 ? 200 : 20), rgb[i + 1] = 50, rgb[i + 2] = std::uint8_t(i / 3 % 3 * 100);
    WriteWithMagick(dir.File("p.bmp"), rgb, 6, 4, true);
    auto source = OpenOrDie(dir.File("p.bmp"));
    KitImageInfo info;
    ASSERT_EQ(KitGetBmpInfo(*source, info), KIT_OK);
    EXPECT_LE(info.bitsPerPixel, 8);  // GraphicsMagick picks 4 bits for so few colours
    EXPECT_EQ(info.width, 6);

    KitPixelBlock indexed;
    KitPalette palette;
    ASSERT_EQ(KitReadMagick(*source, KIT_FORMAT_BMP, 8, indexed, &palette), KIT_OK);
    KitPixelBlock colours;
    ASSERT_EQ(KitReadMagick(*source, KIT_FORMAT_BMP, 24, colours), KIT_OK);
    EXPECT_EQ(std::memcmp(colours.pixels.get(), rgb.data(), rgb.size()), 0);
    for (int i = 0; i < 24; ++i) {
        const KitRgbQuad& entry = palette.entries[indexed.pixels[i]];
        EXPECT_EQ(entry.red, rgb[i * 3]);
        EXPECT_EQ(entry.blue, rgb[i * 3 + 2]);
    }
}

TEST(KitMagick, PhotoCdGivesItsBaseImage)
{
    TempDir dir;
    WriteWithMagick(dir.File("a.pcd"), std::vector<std::uint8_t>(768 * 512 * 3, 128), 768, 512, false);
    auto source = OpenOrDie(dir.File("a.pcd"));
    EXPECT_EQ(KitDetectFormat(*source), KIT_FORMAT_PCD);
    KitPixelBlock block;
    ASSERT_EQ(KitReadMagick(*source, KIT_FORMAT_PCD, 24, block), KIT_OK);
    EXPECT_EQ(block.width, 768);
    EXPECT_EQ(block.height, 512);
    // Photo CD stores YCC; a mid grey comes back as a neutral grey near it.
    EXPECT_NEAR(block.pixels[1500], 128, 30);
    EXPECT_NEAR(block.pixels[1500], block.pixels[1501], 4);
}

TEST(KitMagick, HeadersPromisingMoreThanTheFileHoldsAreRefused)
{
    TempDir dir;
    // Run-length TGA header: 20000 x 20000 true-colour pixels, then a few bytes.
    std::vector<std::uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x4E, 0x20, 0x4E, 24, 0x20};
    tga.resize(64, 0xFF);
    WriteFileBytes(dir.File("huge.tga"), tga);
    KitPixelBlock block;
    EXPECT_NE(KitReadMagick(*OpenOrDie(dir.File("huge.tga")), KIT_FORMAT_TGA, 24, block), KIT_OK);
    EXPECT_TRUE(block.Empty());
    WriteFileBytes(dir.File("junk.pcx"), {0x0A, 5, 1, 8, 1, 2});
    EXPECT_NE(KitReadMagick(*OpenOrDie(dir.File("junk.pcx")), KIT_FORMAT_PCX, 24, block), KIT_OK);
}
