/*
 * Tests the alignment engine's export path: the save-dialog request it builds, the names it
 * proposes, the files it writes, and how it reports refusals. Each test builds a Rig, which loads
 * two 40 x 30 pictures of the scene. The second picture is shifted by (2, 1) and already holds
 * that offset. The Rig selects the second picture as the current pair and collects message-box
 * text instead of showing it. The host's `answer` plays the user's choice in the save dialog. An
 * empty answer acts as Cancel.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "AlignFixtures.h"
#include "TempDir.h"
#include "create/core/AlignEngine.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"

namespace {

// The members are built in declaration order, so `host` and `list` must stay above `engine`, which
// is built from `host`.
struct Rig {
    FakeAlignHost host;
    SourceExposureList list;
    CAlignEngine engine{host};
    std::vector<std::string> messages;
    MessageBoxHandler previous;

    // The second picture shows the scene moved by (2, 1), and its offsets are set to the same
    // values. Alignment therefore starts from the true shift. `otherPath` is the path the export
    // names are derived from.
    Rig(bool sixteenBit, const std::string& otherPath)
    {
        list.push_back(ScenePicture(40, 30, {}, sixteenBit));
        list.push_back(ScenePicture(40, 30, {2.0, 1.0}, sixteenBit, 1.0f));
        list[1]->path = otherPath;
        list[1]->offsetX = 2;
        list[1]->offsetY = 1;
        EXPECT_TRUE(engine.SetSources(&list));
        engine.SelectPair(list[1].get());
        // The message handler always answers IDOK, so reported errors don't stop the test. The
        // destructor puts the previous handler back. Otherwise a later test would write into this
        // Rig's destroyed `messages`.
        previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            messages.push_back(text);
            return int(IDOK);
        });
    }
    ~Rig() { SetMessageBoxHandler(previous); }
};

}  // namespace

// The proposed file type follows the source's extension, and that type comes first in the filter.
// Sources without an extension get the "_hdr" suffix. Sources with no writer fall back to JPEG.
TEST(AlignExport, SaveDialogOffersTheSourceTypeFirst)
{
    struct Case {
        const char* source;
        const char* name;
        const char* extension;
        const char* filterStart;
    } cases[] = {
        {"/p/a.JPG", "a_Aligned.JPG", "*.jpg", "JPG File (*.jpg)|*.jpg|Portable Graphics (*.png)|*.png|Windows"},
        {"/p/a.png", "a_Aligned.png", "*.png", "Portable Graphics (*.png)|*.png|JPG File"},
        {"/p/a.tif", "a_Aligned.tif", "*.tif", "Last File Extension (*.tif)|*.tif|Portable Graphics"},
        // The proposal would be the source itself: it takes the program's suffix.
        {"/p/noext", "noext_hdr", "*.jpg", "JPG File (*.jpg)|*.jpg|Portable"},
        // No writer saves Photo CD: JPEG is proposed.
        {"/p/scan.PCD", "scan_Aligned.jpg", "*.jpg", "JPG File (*.jpg)|*.jpg|Portable"},
    };
    for (const Case& c : cases) {
        Rig rig(false, c.source);
        // The host answers with an empty name, so the call returns "" as after Cancel. The request
        // is still recorded.
        EXPECT_EQ("", rig.engine.AskExportPath8(c.source));
        const SaveFileRequest& request = rig.host.requests.at(0);
        EXPECT_EQ("Save image", request.title);
        EXPECT_EQ(c.name, request.fileName);
        EXPECT_EQ(c.extension, request.defaultExtension);
        // A find result of 0 means the filter starts with this case's entry. The checks that
        // follow require a bar just before the last character and no run of three bars.
        EXPECT_EQ(0u, request.filter.find(c.filterStart)) << request.filter;
        EXPECT_EQ("|", request.filter.substr(request.filter.size() - 2, 1));
        EXPECT_EQ(std::string::npos, request.filter.find("|||"));
    }
}

// The export proposes no name of the bracket's, and tells the dialog which names those are.
TEST(AlignExport, TheProposedNameIsNoneOfTheBracketsPictures)
{
    // The bracket's first picture already has the usual proposal, a_Aligned.jpg. The export must
    // therefore append "_hdr" for both bit depths. It lists both bracket paths, in list order, as
    // names the dialog must not offer.
    Rig rig(false, "/p/a.jpg");
    rig.list[0]->path = "/p/a_Aligned.jpg";
    EXPECT_EQ("", rig.engine.AskExportPath8("/p/a.jpg"));
    EXPECT_EQ("", rig.engine.AskExportPath16("/p/a.jpg"));
    ASSERT_EQ(2u, rig.host.requests.size());
    EXPECT_EQ("a_Aligned_hdr.jpg", rig.host.requests[0].fileName);
    EXPECT_EQ("a_Aligned_hdr.jpg", rig.host.requests[1].fileName);
    EXPECT_EQ((std::vector<std::string>{"/p/a_Aligned.jpg", "/p/a.jpg"}), rig.host.requests[0].sources);
}

// OnExportAligned writes out.png and leaves the record's pixels as they were. The file is then
// checked against ApplyAlignment8 run in place with no save (false). 40 * 30 * 3 = 3600 bytes must
// match.
TEST(AlignExport, EightBitExportWritesTheAlignedPictureAndKeepsTheRecord)
{
    TempDir dir;
    Rig rig(false, "/p/bright.jpg");
    rig.host.answer = dir.File("out.png");
    const auto before = rig.list[1]->pixels8;
    rig.engine.OnExportAligned();
    EXPECT_EQ(before, rig.list[1]->pixels8);
    EXPECT_EQ("Image Export...", rig.host.titles.at(0));
    EXPECT_EQ("Saving...", rig.host.statuses.back());

    CBitmapImage saved;
    ASSERT_EQ(0, saved.Load(dir.File("out.png")));
    ASSERT_EQ(40, saved.GetWidth());
    ASSERT_EQ(1, rig.engine.ApplyAlignment8(rig.list[0].get(), rig.list[1].get(), false));
    EXPECT_EQ(0, std::memcmp(saved.GetPixels(), rig.list[1]->pixels8.data(), 40 * 30 * 3));
}

// With true, ApplyAlignment16 asks for a Radiance path through a "Save HDR file" dialog whose
// filter offers only .hdr. The written file reads back at the pictures' 40 x 30 size.
TEST(AlignExport, SixteenBitExportWritesRadiance)
{
    TempDir dir;
    Rig rig(true, "/p/raw.nef");
    rig.host.answer = dir.File("out.hdr");
    EXPECT_EQ(1, rig.engine.ApplyAlignment16(rig.list[0].get(), rig.list[1].get(), true));
    EXPECT_EQ("Save HDR file", rig.host.requests.at(0).title);
    EXPECT_EQ("HDR Radiance file (*.hdr)|*.hdr||", rig.host.requests.at(0).filter);
    CHdrImage image;
    ASSERT_EQ(0, image.ReadRadiance(dir.File("out.hdr")));
    EXPECT_EQ(40, image.GetWidth());
    EXPECT_EQ(30, image.GetHeight());
}

// Cancel returns 0 before any progress window opens. A read-only target is reported, and its
// 4-byte "keep" content stays untouched.
TEST(AlignExport, RefusalsAndFailuresAreReported)
{
    TempDir dir;
    Rig rig(false, "/p/bright.jpg");
    EXPECT_EQ(0, rig.engine.ApplyAlignment8(rig.list[0].get(), rig.list[1].get(), true));  // Cancel
    EXPECT_TRUE(rig.host.titles.empty());

    rig.host.answer = dir.File("locked.png");
    WriteFileText(rig.host.answer, "keep");
    ::chmod(rig.host.answer.c_str(), 0444);
    EXPECT_EQ(0, rig.engine.ApplyAlignment8(rig.list[0].get(), rig.list[1].get(), true));
    EXPECT_EQ("File is read-only.\nThe existing file is read only and it can't be overwritten.", rig.messages.at(0));
    EXPECT_EQ(4u, ReadFileBytes(rig.host.answer).size());

    // A path whose folder doesn't exist is reported with that path. Every progress window opened
    // along the way is closed again, so openWindows ends at 0.
    rig.host.answer = dir.File("missing/folder/out.png");
    EXPECT_EQ(0, rig.engine.ApplyAlignment8(rig.list[0].get(), rig.list[1].get(), true));
    EXPECT_EQ("Can't save the file\n" + rig.host.answer + ": the folder does not exist", rig.messages.at(1));
    EXPECT_EQ(0, rig.host.openWindows);
}
