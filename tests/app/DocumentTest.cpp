#include "AppTestSupport.h"
#include "app/DocumentRead.h"
#include "app/TonalithDoc.h"
#include "platform/base/ProgressPulse.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "res/Resource.h"
#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "ui/TaskProgressDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <QFileInfo>
#include <algorithm>
#include <set>
#include <vector>
#include <unistd.h>

#include <atomic>
#include <future>

namespace {

// A document whose Save dialog answers with a fixed path.
class ScriptedDoc : public CTonalithDoc {
public:
    QString m_savePath;
    SaveDialogRequest m_lastRequest;

protected:
    QString RunSaveDialog(const SaveDialogRequest& request) override
    {
        m_lastRequest = request;
        return m_savePath;
    }
};

class DocumentTest : public AppTestBase {
protected:
    QString Q(const std::string& path) { return QString::fromStdString(path); }

    void LoadFirstPicture()
    {
        WriteTestHdr(m_dir.File("first.hdr"), 40, 30, 1);
        ASSERT_TRUE(m_doc.LoadHdrDocument(Q(m_dir.File("first.hdr"))));
        m_pixels = PixelsOf(m_doc.m_hdr);
        m_messages.clear();
    }

    ScriptedDoc m_doc;
    std::vector<std::uint8_t> m_pixels;
};

TEST_F(DocumentTest, OpenBuildsTheDisplayBitmapAtThePictureSize)
{
    LoadFirstPicture();
    EXPECT_EQ(m_doc.m_hdr.GetWidth(), 40);
    ASSERT_TRUE(m_doc.m_displayDib.IsValid());
    EXPECT_EQ(m_doc.m_displayDib.GetWidth(), 40);
    EXPECT_EQ(m_doc.m_displayDib.GetHeight(), 30);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DocumentTest, ExtensionTestIsCaseInsensitiveAndTakesHdri)
{
    for (const char* name : {"a.hdr", "a.HDR", "a.hdri", "a.krv", "a.KRV"})
        EXPECT_TRUE(CTonalithDoc::IsHdrFileName(QString::fromLatin1(name))) << name;
    for (const char* name : {"a.jpg", "a.txt", "hdr", "a.hdr.png"})
        EXPECT_FALSE(CTonalithDoc::IsHdrFileName(QString::fromLatin1(name))) << name;
}

// Every failed open says why exactly once, naming the file, and leaves the picture and its
// bitmap alone: a file that cannot be read is "Can't open file", one that reads but is no HDR
// image says so.
TEST_F(DocumentTest, FailedOpenKeepsThePictureAndSaysWhyOnce)
{
    LoadFirstPicture();
    WriteFileText(m_dir.File("notes.txt"), "not a picture");
    WriteFileText(m_dir.File("broken.hdr"), "just some text\nin a file named like a picture\n");
    WriteFileText(m_dir.File("bad.hdr"), "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 10 +X 10\n\x02\x02");
    WriteFileText(m_dir.File("bad.krv"), "not a png");
    const struct {
        const char* name;
        bool readable;
    } cases[] = {
        {"notes.txt", true},    {"broken.hdr", true}, {"bad.hdr", true},
        {"bad.krv", true},      {"missing.hdr", false}, {"missing.krv", false},
    };
    for (const auto& c : cases) {
        m_messages.clear();
        const std::string path = m_dir.File(c.name);
        EXPECT_FALSE(m_doc.LoadHdrDocument(Q(path))) << c.name;
        EXPECT_EQ(PixelsOf(m_doc.m_hdr), m_pixels) << c.name;
        EXPECT_TRUE(m_doc.m_displayDib.IsValid()) << c.name;
        ASSERT_EQ(m_messages.size(), 1u) << c.name;
        if (c.readable) {
            EXPECT_EQ(m_messages[0].rfind("Not an HDR image\n", 0), 0u) << m_messages[0];
            EXPECT_NE(m_messages[0].find(path), std::string::npos) << m_messages[0];
        } else {
            EXPECT_EQ(m_messages[0].rfind("Can't open file:\n" + path + ": ", 0), 0u) << m_messages[0];
        }
    }
}

// Opening is long work beside the window: Cancel, pressed while the file is still being read,
// ends the wait at once and keeps the picture that was open, without a message.
TEST_F(DocumentTest, CancelWhileOpeningKeepsThePictureThatWasOpen)
{
    LoadFirstPicture();
    WriteTestHdr(m_dir.File("second.hdr"), 50, 20, 2);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> reading{false};
    SetDocumentReadHookForTests([released, &reading] {
        reading = true;
        released.wait();
    });
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CTaskProgressDlg*>(window); progress && reading && progress->isVisible())
                QTest::mouseClick(progress->GetSkinControl(IDCANCEL), Qt::LeftButton);
    });
    press.start(5);
    EXPECT_FALSE(m_doc.LoadHdrDocument(Q(m_dir.File("second.hdr"))));
    press.stop();
    release.set_value();
    SetDocumentReadHookForTests({});
    EXPECT_EQ(m_doc.m_hdr.GetWidth(), 40);
    EXPECT_EQ(PixelsOf(m_doc.m_hdr), m_pixels);
    EXPECT_TRUE(m_doc.m_displayDib.IsValid());
    EXPECT_TRUE(m_messages.empty());
    QTest::qWait(50);  // the read finishes alone; its picture goes nowhere
    EXPECT_EQ(PixelsOf(m_doc.m_hdr), m_pixels);

    // The next open reads as ever.
    ASSERT_TRUE(m_doc.LoadHdrDocument(Q(m_dir.File("second.hdr"))));
    EXPECT_EQ(m_doc.m_hdr.GetWidth(), 50);
}

TEST_F(DocumentTest, SavesAndReopensBothFormats)
{
    LoadFirstPicture();
    for (const char* name : {"copy.hdr", "copy.krv"}) {
        const std::string path = m_dir.File(name);
        ASSERT_TRUE(m_doc.SaveHdrDocument(Q(path))) << name;
        ScriptedDoc other;
        ASSERT_TRUE(other.LoadHdrDocument(Q(path))) << name;
        EXPECT_EQ(PixelsOf(other.m_hdr), m_pixels) << name;
    }
    // No preview was rendered, so none is written beside the ".krv".
    EXPECT_FALSE(QFileInfo::exists(Q(m_dir.File("copy.krp"))));
}

TEST_F(DocumentTest, KrvSaveWritesThePreviewOnceRendered)
{
    LoadFirstPicture();
    m_doc.ResizePreviews(20, 15);
    std::uint8_t curve[256];
    std::fill(std::begin(curve), std::end(curve), std::uint8_t(128));
    m_doc.RenderTonePreview(1.0, 2.2, curve);
    ASSERT_TRUE(m_doc.SaveHdrDocument(Q(m_dir.File("shot.krv"))));
    EXPECT_TRUE(QFileInfo::exists(Q(m_dir.File("shot.krp"))));
}

TEST_F(DocumentTest, FailedSaveKeepsTheDocumentModifiedAndNamed)
{
    LoadFirstPicture();
    m_doc.SetPathName(Q(m_dir.File("first.hdr")), false);
    m_doc.SetModifiedFlag(true);
    const auto before = ReadFileBytes(m_dir.File("first.hdr"));
    for (const char* name : {"no-such-folder/x.hdr", "no-such-folder/x.krv"}) {
        m_messages.clear();
        m_doc.m_savePath = Q(m_dir.File(name));
        EXPECT_FALSE(m_doc.DoSave(QString(), true)) << name;
        EXPECT_TRUE(m_doc.IsModified()) << name;
        EXPECT_EQ(m_doc.GetPathName(), Q(m_dir.File("first.hdr"))) << name;
        EXPECT_EQ(m_messages, std::vector<std::string>{"Can't save the file\n" + m_dir.File(name) + ": the folder does not exist"})
            << name;
    }
    EXPECT_EQ(ReadFileBytes(m_dir.File("first.hdr")), before);
}

TEST_F(DocumentTest, SuccessfulSaveClearsModifiedAndRenames)
{
    LoadFirstPicture();
    m_doc.SetModifiedFlag(true);
    m_doc.m_savePath = Q(m_dir.File("out.krv"));
    ASSERT_TRUE(m_doc.DoSave(QString(), true));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.GetTitle(), QStringLiteral("out.krv"));
}

TEST_F(DocumentTest, ReadOnlyTargetIsRefusedWithItsMessage)
{
    // Judged by the permission bits too, so the superuser is refused as well.
    LoadFirstPicture();
    const std::string path = m_dir.File("locked.hdr");
    WriteTestHdr(path, 4, 4, 2);
    QFile::setPermissions(Q(path), QFileDevice::ReadOwner);
    EXPECT_FALSE(m_doc.SaveHdrDocument(Q(path)));
    EXPECT_EQ(m_messages, std::vector<std::string>{
                              "Read-Only file!\nThe existing file is read only and it can't be overwritten."});
}

TEST_F(DocumentTest, SavingAnEmptyDocumentSaysSo)
{
    EXPECT_FALSE(m_doc.DoSave(QString(), true));
    EXPECT_EQ(m_messages, std::vector<std::string>{"The HDR Image is empty.\nYou didn't yet create the HDR image!"});
}

TEST_F(DocumentTest, SaveDialogProposesTheTitleCutAtTheFirstOddCharacter)
{
    LoadFirstPicture();
    m_doc.OnNewDocument();
    EXPECT_EQ(CTonalithDoc::ProposedSaveName(QStringLiteral("My HDR #2")), QStringLiteral("My.hdr"));
    EXPECT_EQ(CTonalithDoc::ProposedSaveName(QStringLiteral("a%b")), QStringLiteral("a.hdr"));
    m_doc.m_savePath.clear();
    EXPECT_FALSE(m_doc.DoSave(QString(), true));
    EXPECT_EQ(m_doc.m_lastRequest.fileName, QStringLiteral("Untitled.hdr"));
    EXPECT_FALSE(m_doc.m_lastRequest.krv);
}

TEST_F(DocumentTest, NewDocumentKeepsThePictureButDropsTheName)
{
    LoadFirstPicture();
    m_doc.SetPathName(Q(m_dir.File("first.hdr")), false);
    m_doc.OnNewDocument();
    EXPECT_EQ(m_doc.GetTitle(), QStringLiteral("Untitled"));
    EXPECT_TRUE(m_doc.GetPathName().isEmpty());
    EXPECT_EQ(PixelsOf(m_doc.m_hdr), m_pixels);
}

}  // namespace

// "Tone Map HDR Image" needs a picture; without one it says so and opens nothing.
TEST_F(DocumentTest, ToneMapCommandFollowsThePicture)
{
    EXPECT_EQ(m_doc.IsCommandEnabled(ID_TONEMAP_HDR), std::optional<bool>(false));
    EXPECT_TRUE(m_doc.OnCommand(ID_TONEMAP_HDR));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "No HDR yet!\nYou need to first load or create HDR file");
    LoadFirstPicture();
    EXPECT_EQ(m_doc.IsCommandEnabled(ID_TONEMAP_HDR), std::optional<bool>(true));
}

// A batch set's picture replaced the document's: Save must ask for a name, never reuse the old one.
TEST_F(DocumentTest, ABatchSetsPictureIsUntitledAndModified)
{
    EXPECT_EQ(m_doc.IsCommandEnabled(ID_VIEW_BATCH), std::optional<bool>(true));
    LoadFirstPicture();
    m_doc.AdoptBatchSetPicture();
    EXPECT_TRUE(m_doc.GetPathName().isEmpty());
    EXPECT_EQ(m_doc.GetTitle().toStdString(), "Untitled");
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(DocumentTest, ViewBatchOnAnEmptyDocumentShowsTheListOverTheNoImagePicture)
{
    CProfile::WriteProfileString(ProfileKeys::kBatch, ProfileKeys::kPath, Q(m_dir.Path() + "/"));
    bool seen = false;
    // Inside the dialog's modal loop: once its first timer has opened the list (or after a
    // generous wait), look at the dialog and close it, whatever was found.
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CToneMapDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const bool listShown = dialog->m_pBatchPanel && dialog->m_pBatchPanel->IsShown();
        if (!listShown && waited.elapsed() < 20000)
            return;
        poll.stop();
        seen = true;
        EXPECT_TRUE(listShown);
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Batch View");
        EXPECT_EQ(dialog->m_nPseudoWidth, 123);
        EXPECT_EQ(dialog->m_pSourceHdr, &m_doc.m_hdr);
        if (listShown) {
            EXPECT_EQ(dialog->m_pBatchPanel->m_folder.toStdString(), m_dir.Path() + "/");
        }
        dialog->close();
    });
    poll.start(5);
    EXPECT_TRUE(m_doc.OnCommand(ID_VIEW_BATCH));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(m_doc.IsModified());
}

// The refresh after the Tone Mapping dialog pumps through its window, which is up from the
// first pump, and what the user does meanwhile waits for its end.
TEST_F(DocumentTest, RefreshWithProgressPumpsThroughItsShownWindow)
{
    LoadFirstPicture();
    QWidget other;
    other.show();
    int pumps = 0;
    bool windowShown = false;
    bool displayAlwaysThere = true;
    std::vector<int> barPositions;
    int keys = 0;
    struct KeyCount : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            *count += e->type() == QEvent::KeyPress ? 1 : 0;
            return false;
        }
    } keyCount;
    keyCount.count = &keys;
    other.installEventFilter(&keyCount);
    SetPulseBandLengthForTests(4);
    CLongWork::SetPumpHookForTests([&](int) {
        ++pumps;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CTaskProgressDlg*>(window); progress && progress->isVisible()) {
                windowShown |= progress->windowTitle() == QStringLiteral("Please Wait... updating data");
                barPositions.push_back(progress->m_progress.GetPos());
            }
        // The view paints meanwhile: the old picture until the new one replaces it.
        displayAlwaysThere &= m_doc.m_displayDib.IsValid();
        QTest::keyClick(&other, Qt::Key_A);
    });
    m_doc.RefreshWithProgress();
    CLongWork::SetPumpHookForTests({});
    SetPulseBandLengthForTests(0);
    EXPECT_GT(pumps, 1);  // more than the one before the work
    EXPECT_TRUE(windowShown);
    // The bar follows the work band by band, not a few fixed steps, and never goes back.
    EXPECT_TRUE(std::is_sorted(barPositions.begin(), barPositions.end()));
    const std::set<int> distinct(barPositions.begin(), barPositions.end());
    EXPECT_GE(distinct.size(), 8u) << "the bar moves as the work goes";
    EXPECT_TRUE(displayAlwaysThere);
    EXPECT_EQ(keys, 0);
    QApplication::processEvents();
    EXPECT_EQ(keys, pumps);
    EXPECT_TRUE(m_doc.m_displayDib.IsValid());
}
