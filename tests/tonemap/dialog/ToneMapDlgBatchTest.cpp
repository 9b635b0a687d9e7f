// Batch sets in the Tone Mapping dialog, offscreen: Add to Batch with dialog 206 answered by the
// test, the run over the live dialog (a failing save, Cancel, Close), and View Batch on an
// empty document.

#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/ExportTypeDlg.h"
#include "tonemap/dialog/NewBatchSetDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/dialog/ToneMapDocument.h"

#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/batch/BatchFolderLock.h"
#include "tonemap/batch/BatchItemFile.h"
#include "tonemap/batch/BatchSetReplace.h"
#include "ui/SkinButton.h"
#include "ui/TaskProgressDlg.h"

#include "CameraJpeg.h"
#include "QtTestApp.h"
#include "RenderedToneMapDlg.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {
// Dialogs 206 and 207 answered by the test; a hook after every final render.
class BatchDlg : public CToneMapDlg {
public:
    QString m_setFolder;
    QString m_setName = QStringLiteral("S");
    int m_newSetAnswer = IDOK;
    int m_newSetRuns = 0;
    int m_type = 0;
    std::function<void()> m_afterFinalRender;

    BatchDlg()
    {
        connect(this, &CToneMapDlg::RenderFinished, this, [this](int type) {
            if (type == RENDER_FINAL && m_afterFinalRender)
                m_afterFinalRender();
        });
    }

protected:
    int RunNewBatchSetDialog(CNewBatchSetDlg& dialog) override
    {
        ++m_newSetRuns;
        dialog.m_strFolder = m_setFolder;
        dialog.m_strName = m_setName;
        return m_newSetAnswer;
    }
    int RunExportTypeDialog(CExportTypeDlg& dialog) override
    {
        dialog.m_nType = m_type;
        return IDOK;
    }
};

class FakeDocument : public IToneMapDocument {
public:
    bool modified = false;
    bool agree = true;
    int questions = 0;
    int replaced = 0;
    void RefreshWithProgress() override {}
    void ShowHelpPage(const QString&) override {}
    bool HasUnsavedChanges() const override { return modified; }
    bool ConfirmReplaceImage() override
    {
        ++questions;
        return agree;
    }
    void ImageReplacedBySet() override { ++replaced; }
};

CTaskProgressDlg* OpenProgressWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<CTaskProgressDlg*>(widget); progress && progress->isVisible())
            return progress;
    return nullptr;
}

class ToneMapDlgBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_settings.Path()));
        QSettings().clear();
        m_previousHandler = SetMessageBoxHandler([this](const std::string& text, unsigned type) {
            m_messages.push_back(text);
            m_types.push_back(type);
            if ((type & 0xF) == MB_YESNO)
                return m_yes ? int(IDYES) : int(IDNO);
            return int(IDOK);
        });
        m_dialog.m_setFolder = QString::fromStdString(m_folder.Path()) + u'/';
        m_dialog.m_strSourcePath = QStringLiteral("/photos/Evening.hdr");
        OpenRenderedToneMapDlg(m_dialog, m_source, [](std::size_t i) { return std::uint16_t(300 + (i * 53) % 50000); });
    }
    void TearDown() override
    {
        CloseToneMapDlg(m_dialog);
        SetMessageBoxHandler(m_previousHandler);
    }

    std::string File(const std::string& name) const { return m_folder.File(name); }
    bool Exists(const std::string& name) const { return QFileInfo::exists(QString::fromStdString(File(name))); }
    void AddItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_dialog.SetSliderPos(IDC_GAMMA, 80 + 20 * i);
            m_dialog.OnQuick();
            m_dialog.OnAddToBatch();
        }
    }
    CBatchPanelDlg& Panel() { return *m_dialog.m_pBatchPanel; }
    void ProcessBatch(bool autoRemove)
    {
        if (auto* check = qobject_cast<CSkinButton*>(Panel().GetSkinControl(IDC_BP_AUTO_REMOVE)))
            check->SetCheck(autoRemove ? BST_CHECKED : BST_UNCHECKED);
        Panel().OnProcessBatch();
    }

    bool m_appReady = (TestApplication(), true);
    TempDir m_settings;
    TempDir m_folder;
    CHdrImage m_source;
    BatchDlg m_dialog;
    std::vector<std::string> m_messages;
    std::vector<unsigned> m_types;
    bool m_yes = true;
    MessageBoxHandler m_previousHandler;
};
}  // namespace

TEST_F(ToneMapDlgBatchTest, AddToBatchAsksForASetOnceThenAddsNumberedItemsAndListsThem)
{
    AddItems(3);
    EXPECT_EQ(m_dialog.m_newSetRuns, 1);
    for (const char* name : {"S.batch", "S.krv", "S.bc1", "S.bc2", "S.bc3"})
        EXPECT_TRUE(Exists(name)) << name;
    ASSERT_NE(m_dialog.m_pBatchPanel, nullptr);
    EXPECT_TRUE(Panel().IsShown());
    EXPECT_TRUE(m_dialog.m_preview.isHidden());
    EXPECT_EQ(Panel().m_itemPaths.size(), 3);
    EXPECT_EQ(Panel().m_grid.GetItemName(2).toStdString(), "3: S.bc3");
    EXPECT_EQ(Panel().m_grid.m_nSelected, 2);
    EXPECT_EQ(Panel().GetSetPath().toStdString(), File("S"));
    EXPECT_EQ(m_dialog.m_batchSetFile.toStdString(), File("S.batch"));
    EXPECT_TRUE(m_messages.empty());
    // Items carry the 120 x 80 preview fitted into 120 x 76.
    CBitmapImage thumb;
    EXPECT_TRUE(ReadBatchItemThumbnail(File("S.bc1"), thumb));
    EXPECT_EQ(thumb.GetWidth(), 114);
    EXPECT_EQ(thumb.GetHeight(), 76);
}


// The list shows at once and the pictures follow from the worker; an item file that cannot be
// read keeps its place without a picture, and a list filled again drops the older read.
TEST_F(ToneMapDlgBatchTest, TheListsPicturesFollowAndAnUnreadableItemKeepsItsPlace)
{
    AddItems(3);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Panel().m_thumbnailRead.IsBusy(); }, 30000));
    WriteFileText(File("S.bc2"), "short");
    Panel().FillList(QString());
    ASSERT_EQ(Panel().m_grid.GetCount(), 3);
    EXPECT_FALSE(Panel().m_grid.HasItemPicture(0));
    Panel().FillList(QString());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Panel().m_thumbnailRead.IsBusy(); }, 30000));
    EXPECT_TRUE(Panel().m_grid.HasItemPicture(0));
    EXPECT_FALSE(Panel().m_grid.HasItemPicture(1));
    EXPECT_TRUE(Panel().m_grid.HasItemPicture(2));
    EXPECT_EQ(Panel().m_grid.GetItemName(2).toStdString(), "3: S.bc3");
}
TEST_F(ToneMapDlgBatchTest, CancellingTheNewSetAddsNothing)
{
    m_dialog.m_newSetAnswer = IDCANCEL;
    AddItems(1);
    EXPECT_EQ(QDir(QString::fromStdString(m_folder.Path())).entryList(QDir::Files).size(), 0);
    EXPECT_TRUE(m_dialog.m_preview.isVisible());
}

TEST_F(ToneMapDlgBatchTest, ASetThatCannotBeWrittenIsNotAddedAndSaysSo)
{
    m_dialog.m_setFolder = QString::fromStdString(File("no-such/")) ;
    QFile blocker(QString::fromStdString(File("no-such")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    AddItems(1);
    EXPECT_EQ(m_messages, std::vector<std::string>{"Can't save the file\n" + File("no-such") + ": the folder does not exist"});
    EXPECT_TRUE(m_dialog.m_pBatchPanel == nullptr || Panel().GetSetPath().isEmpty());
}

// New Batch Set over a set of that name: the old items go only with the old set, and a set
// with an item that cannot go stays whole and the message names that item.
TEST_F(ToneMapDlgBatchTest, ANewSetReplacesTheOldWholeOrNotAtAll)
{
    AddItems(2);
    ASSERT_EQ(::chmod(File("S.bc2").c_str(), 0444), 0);
    const auto oldSet = ReadFileBytes(File("S.batch"));
    Panel().SetSetName(QString());  // the next add asks for a set
    m_dialog.OnAddToBatch();
    EXPECT_EQ(m_messages, std::vector<std::string>{"Can't save the file\n" + File("S.bc2") + ": the file is read-only"});
    EXPECT_EQ(ReadFileBytes(File("S.batch")), oldSet);
    EXPECT_TRUE(Exists("S.bc1") && Exists("S.bc2") && Exists("S.krv"));

    ::chmod(File("S.bc2").c_str(), 0644);
    m_messages.clear();
    m_dialog.OnAddToBatch();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(QDir(QString::fromStdString(m_folder.Path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{".halvora-batch-lock", "S.batch", "S.bc1", "S.krv"}));  // the folder's lock stays
}

// Add to Batch while another program holds the folder: nothing is said and the window goes on;
// once the folder is free the item is written once, with what was on show at the click (a new
// set first when one was asked for), however the sliders moved meanwhile.
TEST_F(ToneMapDlgBatchTest, AnAddThatFindsTheFolderTakenIsMadeLaterAsItWasClicked)
{
    struct Case {
        int clicked, movedTo;
        const char* item;
    };
    QWidget* addToBatch = m_dialog.FindSkinControl(IDC_TM_ADD_TO_BATCH);
    const auto click = [&] {
        QTest::mouseClick(addToBatch, Qt::LeftButton, {}, addToBatch->rect().center());
        QCoreApplication::processEvents();
    };
    for (const Case& add : {Case{150, 220, "S.bc1"}, Case{90, 240, "S.bc2"}}) {
        SCOPED_TRACE(add.item);
        auto other = std::make_unique<CBatchFolderLock>(m_folder.Path());
        ASSERT_TRUE(other->Held());
        m_dialog.SetSliderPos(IDC_GAMMA, add.clicked);
        click();
        m_dialog.SetSliderPos(IDC_GAMMA, add.movedTo);
        click();  // a second click while the first waits adds nothing
        EXPECT_FALSE(Exists(add.item));
        other.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Exists(add.item) && m_dialog.m_pBatchPanel && Panel().IsShown(); }, 30000));
        EXPECT_TRUE(Exists("S.batch") && Exists("S.krv"));
        EXPECT_EQ(m_dialog.m_batchSetFile.toStdString(), File("S.batch"));  // still the dialog's picture
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(m_dialog.m_newSetRuns, 1);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(Exists("S.bc3"));
    EXPECT_EQ(Panel().m_itemPaths.size(), 2);
    for (const Case& add : {Case{150, 220, "S.bc1"}, Case{90, 240, "S.bc2"}}) {
        ASSERT_TRUE(m_dialog.ReadBatchItem(QString::fromStdString(File(add.item)), false));
        EXPECT_EQ(m_dialog.GetSliderPos(IDC_GAMMA), add.clicked) << add.item;
    }
}

// A New Batch Set that waits for the folder keeps the picture of the click, whatever the dialog
// holds by the time it is written.
TEST_F(ToneMapDlgBatchTest, ASetMadeLaterHoldsThePictureOfTheClick)
{
    TempDir elsewhere;
    ASSERT_TRUE(m_source.WriteKrv(elsewhere.File("clicked.krv")));
    auto other = std::make_unique<CBatchFolderLock>(m_folder.Path());
    ASSERT_TRUE(other->Held());
    m_dialog.OnAddToBatch();
    const std::vector<std::uint16_t> brighter(m_source.GetPixelCount() * 3, 40000);
    m_source.FromRgb48(brighter.data(), m_source.GetWidth(), m_source.GetHeight());
    other.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Exists("S.bc1"); }, 30000));
    EXPECT_EQ(ReadFileBytes(File("S.krv")), ReadFileBytes(elsewhere.File("clicked.krv")));
    // The dialog's picture is no longer the set's: loading an item of the set reads its source.
    EXPECT_TRUE(m_dialog.m_batchSetFile.isEmpty());
}

// A folder held throughout: the add gives up after a few seconds with the message of a folder
// another program is changing, writes nothing, and the next add goes ahead.
TEST_F(ToneMapDlgBatchTest, AnAddThatNeverGetsTheFolderSaysSoAndTheNextOneIsMade)
{
    {
        const CBatchFolderLock other(m_folder.Path());
        ASSERT_TRUE(other.Held());
        m_dialog.OnAddToBatch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_messages.empty(); }, 60000));
    }
    EXPECT_EQ(m_messages, std::vector<std::string>{"Can't save the file\n" + m_folder.File(kBatchFolderLockName) +
                                                   ": another program is changing the batch set"});
    EXPECT_FALSE(Exists("S.batch") || Exists("S.krv") || Exists("S.bc1"));
    m_dialog.OnAddToBatch();
    EXPECT_TRUE(Exists("S.batch") && Exists("S.krv") && Exists("S.bc1"));
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(ToneMapDlgBatchTest, RemoveTakesTheSetWithItsLastItemAndRemoveAllOnlyBatchFiles)
{
    AddItems(2);
    Panel().SelectItem(1);
    Panel().OnRemove();
    EXPECT_FALSE(Exists("S.bc2"));
    EXPECT_EQ(Panel().m_grid.m_nSelected, 0);
    EXPECT_TRUE(Exists("S.batch"));
    Panel().OnRemove();
    EXPECT_FALSE(Exists("S.batch"));
    EXPECT_FALSE(Exists("S.krv"));
    EXPECT_EQ(Panel().m_grid.m_nSelected, -1);
    Panel().OnRemove();  // nothing selected: nothing happens

    AddItems(1);
    WriteFileText(File("S_1.jpg"), "picture");
    m_yes = false;
    Panel().OnRemoveAll();
    EXPECT_TRUE(Exists("S.bc1"));
    m_yes = true;
    Panel().OnRemoveAll();
    EXPECT_EQ(QDir(QString::fromStdString(m_folder.Path())).entryList(QDir::Files), QStringList{"S_1.jpg"});
    EXPECT_EQ(Panel().m_itemPaths.size(), 0);
}

// Removing tries the folder once (the window never waits) and says why it did not, naming the lock.
TEST_F(ToneMapDlgBatchTest, RemoveWhileAnotherProgramChangesTheFolderKeepsTheItem)
{
    AddItems(1);
    Panel().SelectItem(0);
    m_messages.clear();
    {
        const CBatchFolderLock other(m_folder.Path());
        ASSERT_TRUE(other.Held());
        Panel().OnRemove();
    }
    EXPECT_TRUE(Exists("S.bc1") && Exists("S.batch"));
    EXPECT_EQ(m_messages,
              std::vector<std::string>{"Can't remove the batch item\n" + m_folder.File(kBatchFolderLockName) +
                                       ": another program is changing the batch set"});
}

// Remove beside a New Batch Set killed with the old items in its stage: the removal settles the
// stage first, so the set keeps its other item, its set file and its source.
TEST_F(ToneMapDlgBatchTest, RemoveBesideAKilledReplacementKeepsTheSet)
{
    AddItems(2);
    const std::string set = BatchSetPathOf(Panel().m_itemPaths[0].toStdString());
    const std::string name = set.substr(set.find_last_of('/') + 1);
    const pid_t child = ::fork();
    if (child == 0) {
        // The record, the two items and the source into the stage, the new source in: then killed.
        const auto write = [](const std::string& setFile, const std::string&) {
            WriteFileText(BatchKrvPath(BatchSetPathOf(setFile)), "new krv");
            WriteFileText(setFile, "new set");
            return true;
        };
        FileFailure failure;
        ReplaceBatchSet(set, write, failure, [](int step) {
            if (step == 4)
                ::_exit(0);
            return true;
        });
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(Exists(name + ".bc1"));  // in the stage
    Panel().SelectItem(0);
    Panel().OnRemove();
    EXPECT_FALSE(Exists(name + ".bc1"));
    EXPECT_TRUE(Exists(name + ".bc2") && Exists(name + ".batch") && Exists(name + ".krv"));
    EXPECT_EQ(Panel().m_itemPaths.size(), 1);
}

TEST_F(ToneMapDlgBatchTest, EscapeHidesThePanelAndEnterDoesNothing)
{
    AddItems(1);
    QTest::keyClick(&Panel().m_grid, Qt::Key_Return);
    EXPECT_TRUE(Panel().IsShown());
    EXPECT_EQ(m_dialog.FindSkinControl(IDC_TM_VIEW_BATCH)->property("text").toString().toStdString(), "Hide Batch");
    QTest::keyClick(&Panel().m_grid, Qt::Key_Escape);
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_TRUE(m_dialog.m_preview.isVisible());
    EXPECT_EQ(m_dialog.FindSkinControl(IDC_TM_VIEW_BATCH)->property("text").toString().toStdString(), "View Batch");
    EXPECT_TRUE(m_dialog.isVisible());
}

// Each click on the View Batch button turns the panel over, from the first one after an add on.
TEST_F(ToneMapDlgBatchTest, EveryClickOnViewBatchAfterAnAddShowsOrHidesThePanel)
{
    QWidget* viewBatch = m_dialog.FindSkinControl(IDC_TM_VIEW_BATCH);
    const auto click = [&] {
        QTest::mouseClick(viewBatch, Qt::LeftButton, {}, viewBatch->rect().center());
        QCoreApplication::processEvents();
    };
    const auto caption = [&] { return viewBatch->property("text").toString().toStdString(); };

    m_dialog.OnLightTuner();  // an open panel gives its values to the item first
    AddItems(1);
    ASSERT_TRUE(Panel().IsShown());
    EXPECT_EQ(caption(), "Hide Batch");
    click();
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_TRUE(m_dialog.m_preview.isVisible());
    EXPECT_EQ(caption(), "View Batch");
    click();
    EXPECT_TRUE(Panel().IsShown());
    EXPECT_FALSE(m_dialog.m_preview.isVisible());

    // An add while the panel is hidden shows it; one click hides it again.
    click();
    AddItems(1);
    EXPECT_TRUE(Panel().IsShown());
    click();
    EXPECT_FALSE(Panel().IsShown());
}

TEST_F(ToneMapDlgBatchTest, RunSavesEachItemInListOrderAndAFailedSaveKeepsItsItem)
{
    AddItems(3);
    // A folder where the second output goes: that save fails.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(File("S_2.jpg"))));
    ProcessBatch(true);
    ASSERT_GE(m_messages.size(), 2u);
    EXPECT_EQ(m_messages.front(), "Overwrite?\nThis batch run would replace 1 file in " + m_folder.Path() +
                                      ":\nS_2.jpg\nReplacing it loses what it holds now. Do you want to replace it?");
    EXPECT_EQ(m_messages.back(), "Finished with errors!\n1 of 3 batch items failed and were kept.\nYou can find your "
                                 "pictures here:\n" + m_folder.Path() + "/");
    CBitmapImage saved;
    EXPECT_EQ(saved.Load(File("S_1.jpg")), 0);
    EXPECT_EQ(saved.GetWidth(), 120);
    EXPECT_TRUE(Exists("S_3.jpg"));
    EXPECT_FALSE(Exists("S.bc1"));
    EXPECT_TRUE(Exists("S.bc2"));
    EXPECT_FALSE(Exists("S.bc3"));
    EXPECT_TRUE(Exists("S.batch"));
    // The panel is back, usable and hidden; the dialog shows its preview.
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_TRUE(Panel().GetSkinControl(IDC_BP_PROCESS)->isEnabled());
    EXPECT_EQ(Panel().m_itemPaths.size(), 1);
}

// Outputs that are photographs (a camera's EXIF, or the bracket the picture was made from) are
// named as such; No, the default, keeps them and renders nothing.
TEST_F(ToneMapDlgBatchTest, NoToOverwriteRendersNothing)
{
    AddItems(3);
    ASSERT_TRUE(WriteCameraJpeg(File("S_1.jpg")));
    WriteFileText(File("S_2.jpg"), "old");
    m_dialog.m_sourcePictures = {File("S_2.jpg")};
    const std::vector<std::uint8_t> photograph = ReadFileBytes(File("S_1.jpg"));
    m_yes = false;
    int finalRenders = 0;
    m_dialog.m_afterFinalRender = [&finalRenders] { ++finalRenders; };
    ProcessBatch(true);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "Source photograph!\nThis batch run would replace 2 files in " + m_folder.Path() +
                                 ":\nS_1.jpg (photograph)\nS_2.jpg (photograph)\nThey are photographs. Replacing them "
                                 "loses the originals. Do you want to replace them?");
    EXPECT_EQ(m_types[0], unsigned(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    EXPECT_EQ(finalRenders, 0);
    EXPECT_FALSE(Exists("S_3.jpg"));
    EXPECT_EQ(ReadFileBytes(File("S_1.jpg")), photograph);
    EXPECT_EQ(ReadFileBytes(File("S_2.jpg")).size(), 3u);
    EXPECT_TRUE(Exists("S.bc1"));
}

TEST_F(ToneMapDlgBatchTest, CancelStopsTheRunAndCloseIsRefusedWhileItLasts)
{
    AddItems(3);
    m_dialog.m_afterFinalRender = [this] {
        m_dialog.close();
        if (CTaskProgressDlg* progress = OpenProgressWindow())
            progress->m_bCancel = true;
    };
    ProcessBatch(false);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(m_messages.back(), "Cancelled!\nOnly part of the Batch list was processed.\nYou can find your pictures "
                                 "here:\n" + m_folder.Path() + "/");
    EXPECT_FALSE(Exists("S_2.jpg"));
    EXPECT_FALSE(Exists("S_3.jpg"));
    EXPECT_TRUE(Panel().GetSkinControl(IDC_BP_REMOVE)->isEnabled());
    EXPECT_EQ(m_dialog.m_pBatchRun, nullptr);
}

TEST_F(ToneMapDlgBatchTest, ViewBatchOnAnEmptyDocumentListsTheFolderAndADoubleClickLoadsItemAndSet)
{
    AddItems(2);
    CloseToneMapDlg(m_dialog);
    CProfile::WriteProfileString(ProfileKeys::kBatch, ProfileKeys::kPath, QString::fromStdString(m_folder.Path() + "/"));

    CHdrImage empty;
    FakeDocument document;
    CToneMapDlg view;
    view.m_pDocument = &document;
    view.m_pSourceHdr = &empty;
    view.m_bPseudoHdr = 1;
    const std::vector<std::uint8_t> black(123 * 123 * 3, 0);
    ASSERT_TRUE(view.SetPseudoSource8(black.data(), 123, 123));
    view.m_bBatchView = 1;
    ASSERT_TRUE(view.Create(IDD_TONEMAP, nullptr));
    EXPECT_EQ(view.windowTitle().toStdString(), "Batch View");
    // The first-render timer opens the panel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.m_pBatchPanel && view.m_pBatchPanel->IsShown(); }, 20000));
    CBatchPanelDlg& panel = *view.m_pBatchPanel;
    ASSERT_EQ(panel.m_itemPaths.size(), 2);

    // Another program changing the folder: the load waits for it, from the panel's timer.
    auto other = std::make_unique<CBatchFolderLock>(m_folder.Path());
    ASSERT_TRUE(other->Held());
    panel.m_grid.m_bDoubleClick = true;
    PostHScroll(&panel.m_grid, SB_ENDSCROLL, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.m_loadTries >= 2; }, 20000));
    EXPECT_TRUE(view.m_batchSetFile.isEmpty());
    EXPECT_EQ(document.questions, 0);
    other.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.m_batchSetFile == QString::fromStdString(File("S.batch")); }, 20000));
    EXPECT_FALSE(panel.IsShown());
    EXPECT_EQ(view.m_bPseudoHdr, 0);
    EXPECT_EQ(empty.GetWidth(), 120);
    EXPECT_EQ(document.replaced, 1);
    EXPECT_EQ(document.questions, 0);
    EXPECT_TRUE(view.windowTitle().endsWith(QStringLiteral("(Batch Set: S)")));
    EXPECT_EQ(view.GetSliderPos(IDC_GAMMA), 100);
    view.DestroyWindow();
}

TEST_F(ToneMapDlgBatchTest, AnHdrSetOverAnUnsavedPictureAsksAndNoKeepsThePicture)
{
    AddItems(1);
    CHdrImage other;
    std::vector<std::uint16_t> rgb(64 * 48 * 3, 20000);
    other.FromRgb48(rgb.data(), 64, 48);
    FakeDocument document;
    document.modified = true;
    document.agree = false;
    m_dialog.m_pDocument = &document;
    m_dialog.m_pSourceHdr = &other;
    m_dialog.m_batchSetFile.clear();
    EXPECT_FALSE(m_dialog.SwitchBatchSet(QString::fromStdString(File("S.batch"))));
    EXPECT_EQ(document.questions, 1);
    EXPECT_EQ(other.GetWidth(), 64);
    EXPECT_TRUE(m_dialog.m_batchSetFile.isEmpty());
    m_dialog.m_pSourceHdr = &m_source;
    m_dialog.m_pDocument = nullptr;
}

TEST(NewBatchSetDlgTest, TheNameIsCheckedBeforeTheDialogEnds)
{
    TestApplication();
    TempDir folder;
    WriteFileText(folder.File("Old.batch"), "");
    struct Case {
        const char* name;
        bool yes;
        const char* message;  // "" for none
        bool ends;
    } const cases[] = {
        {"", true, "Error!\nYou have to enter Batch Set name", false},
        {"a/b", true, "Error!\nThis Batch Set name is not allowed", false},
        {".hidden", true, "Error!\nThis Batch Set name is not allowed", false},
        {"Old", false, "File Exists!\nBatch File already Exists. Overwrite the set?\nThis will remove all batch items "
                       "belonging to this set.", false},
        {"Old", true, "File Exists!\nBatch File already Exists. Overwrite the set?\nThis will remove all batch items "
                      "belonging to this set.", true},
        {"New", true, "", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        const MessageBoxHandler previous = SetMessageBoxHandler([&](const std::string& text, unsigned) {
            messages.push_back(text);
            return c.yes ? int(IDYES) : int(IDNO);
        });
        CNewBatchSetDlg dialog;
        dialog.m_strListFolder = dialog.m_strFolder = QString::fromStdString(folder.Path() + "/");
        dialog.m_strName = QString::fromLatin1(c.name);
        ASSERT_TRUE(dialog.Create(IDD_NEW_BATCH_SET, nullptr));
        EXPECT_EQ(dialog.m_listSets.GetCount(), 1);
        qobject_cast<CSkinButton*>(dialog.FindSkinControl(IDOK))->click();
        EXPECT_EQ(messages, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(dialog.isVisible(), !c.ends) << c.name;
        dialog.DestroyWindow();
        SetMessageBoxHandler(previous);
    }
}

namespace {
const int kMethodButtons[] = {IDC_TM_EYE_CATCHING, IDC_TM_ULTRA_CONTRAST, IDC_TM_SMOOTH_COMPRESSOR};
const int kRowSliders[] = {IDC_TM_ROW1_SLIDER, IDC_TM_ROW2_SLIDER, IDC_TM_ROW3_SLIDER,
                           IDC_TM_ROW4_SLIDER, IDC_TM_ROW5_SLIDER, IDC_TM_ROW6_SLIDER, IDC_GAMMA};

void ClickMethod(CToneMapDlg& dialog, int id)
{
    qobject_cast<CSkinButton*>(dialog.FindSkinControl(id))->click();
}

// What each method shows when the user picks it, in the order of kMethodButtons.
std::vector<std::vector<int>> SlidersOfEachMethod(CToneMapDlg& dialog)
{
    std::vector<std::vector<int>> shown;
    for (int method : kMethodButtons) {
        ClickMethod(dialog, method);
        std::vector<int>& rows = shown.emplace_back();
        for (int slider : kRowSliders)
            rows.push_back(dialog.GetSliderPos(slider));
    }
    return shown;
}
}  // namespace

// The items' methods pass through the dialog during a run; afterwards each method shows the
// values the user left it with, whether the run ends or is cancelled at its second item.
TEST_F(ToneMapDlgBatchTest, ARunLeavesEveryMethodWithTheValuesItHadBefore)
{
    for (int method : kMethodButtons) {
        ClickMethod(m_dialog, method);
        m_dialog.OnAddToBatch();
    }
    // The user's own values, none of them an item's.
    for (int method : kMethodButtons) {
        ClickMethod(m_dialog, method);
        m_dialog.SetSliderPos(IDC_TM_ROW1_SLIDER, m_dialog.GetSliderPos(IDC_TM_ROW1_SLIDER) + 3);
        m_dialog.SetSliderPos(IDC_GAMMA, 120);
        m_dialog.OnQuick();
    }
    for (const int cancelAtItem : {0, 2}) {
        const auto before = SlidersOfEachMethod(m_dialog);
        int finalRenders = 0;
        m_dialog.m_afterFinalRender = [&] {
            if (++finalRenders == cancelAtItem)
                if (CTaskProgressDlg* progress = OpenProgressWindow())
                    progress->m_bCancel = true;
        };
        ProcessBatch(false);
        ASSERT_EQ(finalRenders, cancelAtItem ? cancelAtItem : 3);
        EXPECT_EQ(m_dialog.m_nMethod, METHOD_SMOOTH_COMPRESSOR) << "cancel at " << cancelAtItem;
        EXPECT_EQ(SlidersOfEachMethod(m_dialog), before) << "cancel at " << cancelAtItem;
    }
}
