// Every writer of the kit on a disk that fills while it writes: the failure names the file and
// says the disk is full, the old file stays whole and no temporary is left.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FullDevice.h"
#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/base/FileFailure.h"
#include "platform/kit/codecs/KitDetect.h"
#include "platform/kit/codecs/bmp/KitBmp.h"
#include "platform/kit/codecs/emf/KitEmf.h"
#include "platform/kit/codecs/jpeg/KitJpeg.h"
#include "platform/kit/codecs/magick/KitMagick.h"
#include "platform/kit/codecs/png/KitPng.h"
#include "platform/kit/codecs/psd/KitPsd.h"
#include "platform/kit/codecs/tga/KitTga.h"
#include "platform/kit/codecs/tiff/KitTiff.h"
#include "platform/kit/codecs/wmf/KitWmfWriter.h"

TEST(KitFullDisk, EveryWriterNamesTheFileAndKeepsTheOldOne)
{
    constexpr int kWidth = 96;
    constexpr int kHeight = 64;
    const auto rgb = GradientRgb(kWidth, kHeight);
    // Rows are packed: 96 pixels of 3 bytes make a 288-byte stride, the same for every writer that
    // takes one.
    const std::size_t stride = std::size_t(kWidth) * 3;
    const struct {
        const char* name;
        std::function<int(KitDestination&)> write;
    } writers[] = {
        {"out.png", [&](KitDestination& d) { return KitWritePNG(d, rgb.data(), kWidth, kHeight, stride, 24); }},
        {"out.jpg", [&](KitDestination& d) { return KitWriteJPEG(d, rgb.data(), kWidth, kHeight, 24, {}); }},
        {"out.tif", [&](KitDestination& d) { return KitWriteTIFF(d, rgb.data(), kWidth, kHeight, {}); }},
        {"out.bmp", [&](KitDestination& d) { return KitWriteBMP(d, rgb.data(), kWidth, kHeight); }},
        {"out.psd", [&](KitDestination& d) { return KitWritePSD(d, rgb.data(), kWidth, kHeight, stride, 24); }},
        {"out.tga", [&](KitDestination& d) { return KitWriteTGA(d, rgb.data(), kWidth, kHeight, {}); }},
        {"out.emf", [&](KitDestination& d) { return KitWriteEMF(d, rgb.data(), kWidth, kHeight, stride, 24, 0); }},
        {"out.wmf", [&](KitDestination& d) { return KitWriteWMF(d, rgb.data(), kWidth, kHeight, stride, 24, 0); }},
        {"out.pcx", [&](KitDestination& d) { return KitWriteMagick(d, KIT_FORMAT_PCX, rgb.data(), kWidth, kHeight, {}); }},
    };
    // Each writer gets its own directory, so one writer's leftovers cannot affect the entry count
    // of the next.
    for (const auto& writer : writers) {
        TempDir dir;
        const std::string path = dir.File(writer.name);
        WriteFileText(path, "old");
        // The destination is opened while the disk still has room, so the failure must come from
        // the writes themselves.
        auto destination = KitOpenFileDestination(path);
        ASSERT_TRUE(destination) << writer.name;
        ASSERT_EQ(RedirectWritesToFullDevice(dir.Path()), 1) << writer.name;
        // The writer's own return code is ignored, because the failure is judged when the
        // destination is closed.
        writer.write(*destination);
        EXPECT_FALSE(KitCloseDestination(destination)) << writer.name;
        // Both the kit's reason for a write error on this path and the last recorded file failure
        // must name the disk being full, the latter prefixed with the path.
        EXPECT_EQ(KitFailureReason(KIT_ERR_WRITE, path), "the disk is full") << writer.name;
        EXPECT_EQ(DescribeFileFailure(LastFileFailure()), path + ": the disk is full") << writer.name;
        // The old three bytes are untouched, and the file is the directory's only entry, so no
        // temporary was left beside it.
        EXPECT_EQ(ReadFileBytes(path), std::vector<std::uint8_t>({'o', 'l', 'd'})) << writer.name;
        EXPECT_EQ(1, dir.EntryCount()) << writer.name;
    }
}
