#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "CameraJpeg.h"
#include "KitCodecTestUtil.h"
#include "TempDir.h"
#include "platform/kit/codecs/exif/KitExif.h"
#include "platform/kit/io/KitSource.h"

// A photograph is a JPEG whose EXIF names its camera; what an editor or this program wrote is not.
TEST(KitExif, ACameraIsKnownByTheMakerOrModelOfTheMainDirectory)
{
    TempDir dir;
    std::vector<std::uint8_t> truncated = ExifWithText(kExifMake, "Canon");
    truncated.resize(14);
    const struct {
        const char* name;
        std::vector<std::uint8_t> app1;
        bool camera;
    } cases[] = {
        {"make.jpg", ExifWithText(kExifMake, "Canon"), true},
        {"model.jpg", ExifWithText(kExifModel, "X100"), true},
        {"blank-make.jpg", ExifWithText(kExifMake, "     "), false},
        {"software.jpg", ExifWithText(kExifSoftware, "Editor 2.1"), false},
        {"truncated.jpg", truncated, false},
        {"no-exif.jpg", {}, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteJpegWithApp1(dir.File(c.name), c.app1));
        EXPECT_EQ(KitFileHasCameraExif(dir.File(c.name)), c.camera) << c.name;
        auto source = KitOpenFileSource(dir.File(c.name));
        ASSERT_TRUE(source);
        EXPECT_EQ(KitHasCameraExif(*source), c.camera) << c.name;
        EXPECT_EQ(source->Position(), 0u) << c.name;
    }
    // The same bytes under a PNG's name stay a JPEG; a PNG's are not read for EXIF.
    std::filesystem::copy_file(dir.File("make.jpg"), dir.File("make.png"));
    EXPECT_TRUE(KitFileHasCameraExif(dir.File("make.png")));
    WriteFileBytes(dir.File("picture.png"), {0x89, 'P', 'N', 'G', 13, 10, 26, 10});
    EXPECT_FALSE(KitFileHasCameraExif(dir.File("picture.png")));
    EXPECT_FALSE(KitFileHasCameraExif(dir.File("missing.jpg")));
}

// Only the file itself: a link is not followed, and a pipe or a folder is never read (opening a
// pipe to read would wait for a writer forever).
TEST(KitExif, OnlyARegularFileIsReadForItsCamera)
{
    TempDir dir;
    ASSERT_TRUE(WriteCameraJpeg(dir.File("photo.jpg")));
    std::filesystem::create_symlink(dir.File("photo.jpg"), dir.File("link.jpg"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.File("folder.jpg"));
    EXPECT_TRUE(KitFileHasCameraExif(dir.File("photo.jpg")));
    for (const char* name : {"link.jpg", "pipe.jpg", "folder.jpg"})
        EXPECT_FALSE(KitFileHasCameraExif(dir.File(name))) << name;
}
