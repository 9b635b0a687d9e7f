/*
 * Checks that every reader and writer refuses paths that are not regular files (a FIFO, a folder,
 * a link to a device, a link to the FIFO, and /dev/zero) without blocking. It also checks that the
 * refusal names the reason, and that a refused save leaves both the node and the folder as they
 * were. A save through a link to a regular file must instead replace the target and keep the link.
 */
#include <cstring>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "MessageRecorder.h"
#include "TempDir.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "image/RawDecode.h"
#include "image/ThumbnailLoader.h"
#include "platform/archive/CurveFile.h"
#include "platform/archive/IniStore.h"
#include "platform/archive/ToneSettingsFile.h"
#include "platform/base/MessageBox.h"
#include "platform/base/SafeFileWriter.h"
#include "platform/kit/KitError.h"
#include "platform/kit/io/KitSource.h"
#include "tonemap/engine/finishing/ColorMatchProfile.h"

namespace {

// Names in a test folder that are not regular files. A plain open of the FIFO would wait
// for a writer for ever, so a reader that forgets the check hangs the test.
class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The link to the FIFO catches any check that looks at the link itself rather than at what
        // it points to. A failed ASSERT here stops the test body from running.
        ASSERT_EQ(::mkfifo(dir.File("fifo.hdr").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir(dir.File("folder.hdr").c_str(), 0700), 0);
        ASSERT_EQ(::symlink("/dev/null", dir.File("device.hdr").c_str()), 0);
        ASSERT_EQ(::symlink(dir.File("fifo.hdr").c_str(), dir.File("link-to-fifo.hdr").c_str()), 0);
    }

    std::vector<std::string> Names() const
    {
        return {dir.File("fifo.hdr"), dir.File("folder.hdr"), dir.File("device.hdr"), dir.File("link-to-fifo.hdr"),
                "/dev/zero"};
    }

    // stat follows links, so a link counts as special while its target is not a regular file. A
    // save that replaced either the link or its target with a regular file fails this check.
    static bool StillSpecial(const std::string& path)
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    }

    TempDir dir;
};

}  // namespace

TEST_F(SpecialFiles, EveryReaderRefusesThemWithoutWaiting)
{
    struct Reader {
        const char* name;
        std::function<bool(const std::string&)> refuses;
    };
    // Each lambda returns true when the reader reports failure in its own way. The kit source must
    // also give KIT_ERR_FILE_OPEN, not some later error.
    const Reader readers[] = {
        {"kit source", [](const std::string& p) { return !KitOpenFileSource(p) && KitGetLastError() == KIT_ERR_FILE_OPEN; }},
        {"Radiance", [](const std::string& p) { return CHdrImage().ReadRadiance(p) != 0; }},
        {"krv", [](const std::string& p) { return CHdrImage().ReadKrv(p) != 0; }},
        {"raster", [](const std::string& p) { return CBitmapImage().Load(p) == KIT_ERR_FILE_OPEN; }},
        {"raw", [](const std::string& p) { int w = 0, h = 0; return RawDecode16(p, w, h) == nullptr; }},
        {"thumbnail", [](const std::string& p) {
             CBitmapImage out;
             return CThumbnailLoader().Load(p, 100, 100, out) != CThumbnailLoader::THUMB_PICTURE;
         }},
        {"curve file", [](const std::string& p) { std::vector<CurvePoint> points; return !ReadCurveFile(p, points); }},
        {"settings file", [](const std::string& p) {
             ToneSettings settings;
             std::string reason;
             return !ReadToneSettingsFile(p, settings, reason);
         }},
        {"memory slots", [](const std::string& p) { return !CIniStore().ReadFile(p); }},
        {"match profile", [](const std::string& p) {
             ColorMatchReference reference;
             std::string reason;
             return !ReadColorMatchProfileFile(p, reference, reason);
         }},
    };
    for (const Reader& reader : readers)
        for (const std::string& path : Names()) {
            // A fresh recorder for each call keeps each reader's messages apart.
            MessageRecorder recorder;
            EXPECT_TRUE(reader.refuses(path)) << reader.name << " " << path;
        }
    MessageRecorder recorder;
    CHdrImage().ReadRadiance(dir.File("fifo.hdr"));
    // Only the Radiance reader's text is checked word for word, and only for the FIFO.
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"Can't open file:\n" + dir.File("fifo.hdr") + ": it is not a regular file"});
}

TEST_F(SpecialFiles, SavesRefuseThemAndLeaveThemAsTheyWere)
{
    CHdrImage hdr;
    // 16 bytes are 2 x 2 pixels at four RGBE bytes each.
    PixelBuffer rgbe = NewPixelBuffer(16);
    std::memset(rgbe.get(), 0, 16);
    hdr.AdoptPixels(std::move(rgbe), 2, 2);
    CBitmapImage picture;
    const std::uint8_t rgb[12] = {};
    ASSERT_EQ(picture.CreateFromRgb24(rgb, 2, 2), 0);
    struct Writer {
        const char* name;
        std::function<bool(const std::string&)> refuses;
    };
    const Writer writers[] = {
        {"safe writer", [](const std::string& p) { return !CSafeFileWriter().Open(p); }},
        {"Radiance", [&](const std::string& p) { return hdr.WriteRadiance(p) != 0; }},
        {"krv", [&](const std::string& p) { return !hdr.WriteKrv(p); }},
        {"raster", [&](const std::string& p) { return picture.Save(p, IMAGE_PNG) != 0; }},
    };
    for (const Writer& writer : writers)
        for (const std::string& path : Names()) {
            if (path == "/dev/zero")
                continue;  // never aim a save at a system node itself
            MessageRecorder recorder;
            EXPECT_TRUE(writer.refuses(path)) << writer.name << " " << path;
            // After a refused save the name must still stat as non-regular.
            EXPECT_TRUE(StillSpecial(path)) << writer.name << " " << path;
        }
    MessageRecorder recorder;
    hdr.WriteRadiance(dir.File("fifo.hdr"));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"Can't save the file\n" + dir.File("fifo.hdr") + ": it is not a regular file"});
    // The four entries are the ones SetUp made. A temporary left over from any refused save would
    // raise the count.
    EXPECT_EQ(dir.EntryCount(), 4);  // no temporary left behind
}

TEST_F(SpecialFiles, ASaveThroughASymlinkReplacesItsTargetAndKeepsTheLink)
{
    ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0700), 0);
    WriteFileText(dir.File("real/picture.hdr"), "old");
    // The link's target is relative and resolves from the link's folder, so the writer must follow
    // it from there.
    ASSERT_EQ(::symlink("real/picture.hdr", dir.File("link.hdr").c_str()), 0);
    CHdrImage hdr;
    PixelBuffer rgbe = NewPixelBuffer(16);
    std::memset(rgbe.get(), 0, 16);
    hdr.AdoptPixels(std::move(rgbe), 2, 2);
    ASSERT_EQ(hdr.WriteRadiance(dir.File("link.hdr")), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.File("link.hdr").c_str(), &st), 0);
    // The link is still a link after the save, and the new picture is found through the target's
    // own path.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    CHdrImage back;
    EXPECT_EQ(back.ReadRadiance(dir.File("real/picture.hdr")), 0);
    EXPECT_EQ(back.GetWidth(), 2);
}
