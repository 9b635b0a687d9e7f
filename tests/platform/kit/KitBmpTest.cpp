/*
 * Writes small RGB pictures with KitWriteBMP and requires each file to be byte for byte what
 * GraphicsMagick's BMP3 encoder makes of the same pixels and resolution, then reads it back
 * through KitReadMagick. It also checks that pixels-per-metre resolutions come back exactly from
 * KitGetBmpInfo. An 8-bit indexed picture with a palette, written through KitWriteMagick, must
 * match the file for its full-colour equivalent. A zero width or null pixels must be refused.
 */
#include <gtest/gtest.h>

#include <magick/api.h>

#include <cstring>

#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/kit/codecs/KitRasterHeader.h"
#include "platform/kit/codecs/bmp/KitBmp.h"
#include "platform/kit/codecs/magick/KitMagick.h"

namespace {

// The file GraphicsMagick's BMP3 writer makes of the picture: the program's BMP files were
// written by it before the kit wrote them itself.
std::vector<std::uint8_t> MagickBmp(const std::vector<std::uint8_t>& rgb, int width, int height,
                                    const KitResolution* resolution)
{
    InitializeMagick(nullptr);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* image = ConstituteImage(width, height, "RGB", CharPixel, rgb.data(), &exception);
    if (resolution) {
        // GraphicsMagick takes resolution per centimetre while the kit's is per metre, hence the
        // division by 100.
        image->units = PixelsPerCentimeterResolution;
        image->x_resolution = resolution->x / 100.0;
        image->y_resolution = resolution->y / 100.0;
    }
    ImageInfo* info = CloneImageInfo(nullptr);
    // Both the info and the image name BMP3, so ImageToBlob encodes in that format.
    std::snprintf(info->magick, sizeof info->magick, "BMP3");
    std::snprintf(image->magick, sizeof image->magick, "BMP3");
    std::size_t length = 0;
    void* blob = ImageToBlob(info, image, &length, &exception);
    // The blob is copied out before MagickFree releases it.
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(blob), static_cast<std::uint8_t*>(blob) + length);
    MagickFree(blob);
    DestroyImageInfo(info);
    DestroyImage(image);
    DestroyExceptionInfo(&exception);
    return bytes;
}

int WriteBmp(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height,
             const KitResolution* resolution)
{
    return WriteWith(path, [&](KitDestination& d) { return KitWriteBMP(d, rgb.data(), width, height, resolution); });
}

}  // namespace

TEST(KitBmp, FilesAreByteForByteWhatGraphicsMagickWrote)
{
    TempDir dir;
    const KitResolution dpi72{2835, 2835, 1}, uneven{3000, 1234, 1};
    // Widths 1 to 5 give every row padding (3, 2, 1, 0 and 3 bytes).
    for (int width = 1; width <= 5; ++width) {
        // The null entry checks a file written without any resolution.
        for (const KitResolution* resolution : {static_cast<const KitResolution*>(nullptr), &dpi72, &uneven}) {
            const int height = 3;
            // GradientRgb divides by width - 1, so the gradient is built one column wider,
            // avoiding a zero divisor at width 1, and then cut to width * height * 3 bytes.
            std::vector<std::uint8_t> rgb = GradientRgb(width + 1, height);
            rgb.resize(std::size_t(width) * height * 3);
            const std::string path = dir.File("w" + std::to_string(width) + ".bmp");
            ASSERT_EQ(WriteBmp(path, rgb, width, height, resolution), KIT_OK);
            EXPECT_EQ(ReadFileBytes(path), MagickBmp(rgb, width, height, resolution))
                << "width " << width << ", resolution " << (resolution ? resolution->x : 0);

            KitPixelBlock block;
            ASSERT_EQ(KitReadMagick(*OpenOrDie(path), KIT_FORMAT_BMP, 24, block), KIT_OK);
            // Reading back at 24 bits must reproduce the input exactly.
            EXPECT_EQ(std::memcmp(block.pixels.get(), rgb.data(), rgb.size()), 0) << width;
        }
    }
}

TEST(KitBmp, ResolutionIsKeptToThePixelPerMetre)
{
    // GraphicsMagick stored 96 dpi (3780 per metre) as 3779: it lost a unit on the way through
    // pixels per centimetre.
    TempDir dir;
    const std::vector<std::uint8_t> rgb(3 * 2 * 2, 90);
    // A tiny x against a large y checks that each axis keeps its own value.
    for (const KitResolution resolution : {KitResolution{3780, 3780, 1}, KitResolution{29, 11811, 1}}) {
        ASSERT_EQ(WriteBmp(dir.File("r.bmp"), rgb, 2, 2, &resolution), KIT_OK);
        KitImageInfo info;
        ASSERT_EQ(KitGetBmpInfo(*OpenOrDie(dir.File("r.bmp")), info), KIT_OK);
        EXPECT_EQ(info.resolution.x, resolution.x);
        EXPECT_EQ(info.resolution.y, resolution.y);
        EXPECT_EQ(info.resolution.unit, 1);
    }
}

TEST(KitBmp, IndexedPicturesAreWrittenAsTheirColoursAndBadRequestsRefused)
{
    TempDir dir;
    KitPalette palette;
    palette.count = 2;
    palette.entries[0] = {30, 20, 10, 0};  // B, G, R
    palette.entries[1] = {250, 200, 150, 0};
    KitMagickWriteOptions options;
    options.bitsPerPixel = 8;
    options.palette = &palette;
    const std::vector<std::uint8_t> indices = {0, 1, 1};
    ASSERT_EQ(WriteWith(dir.File("i.bmp"),
                        [&](KitDestination& d) { return KitWriteMagick(d, KIT_FORMAT_BMP, indices.data(), 3, 1, options); }),
              KIT_OK);
    // Palette entries are B, G, R, so index 0 becomes 10, 20, 30 in RGB; the indexed file must
    // equal GraphicsMagick's file of these full-colour pixels.
    const std::vector<std::uint8_t> rgb = {10, 20, 30, 150, 200, 250, 150, 200, 250};
    EXPECT_EQ(ReadFileBytes(dir.File("i.bmp")), MagickBmp(rgb, 3, 1, nullptr));

    // A zero width, and below it null pixels, are both refused as bad parameters.
    EXPECT_EQ(WriteBmp(dir.File("x.bmp"), {}, 0, 1, nullptr), KIT_ERR_BAD_PARAM);
    EXPECT_EQ(WriteWith(dir.File("x.bmp"), [](KitDestination& d) { return KitWriteBMP(d, nullptr, 1, 1); }),
              KIT_ERR_BAD_PARAM);
}
