/*
 * Runs the Create New HDRI command through CreatingDoc, whose create, align, save and pseudo-HDR
 * hooks return scripted choices. The merge, naming and saving run for real on small pictures
 * written for each test. WalkToneMapSaves drives the Tone Mapping dialog from a polling timer: it
 * presses Process, accepts the proposed file name and opens New Batch Set, recording what the
 * program proposes. The tests check the merged document's title and modified flag, the proposed
 * names and folders, that the source photographs stay byte for byte the same, and the empty
 * document each cancel or failure leaves.
 */
#include "AppTestSupport.h"
#include "app/TonalithDoc.h"
#include "create/core/CreateWorkflow.h"
#include "create/dialog/CreateHdrDlg.h"
#include "image/SourceExposure.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "res/Resource.h"
#include "tonemap/dialog/NewBatchSetDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The create dialog "closes with OK" on the given pictures; the pseudo-HDR step is recorded.
class CreatingDoc : public CTonalithDoc {
public:
    QStringList m_paths;
    std::vector<float> m_evs;
    bool m_singleImage = false;
    bool m_align = false;
    bool m_alignAccepted = true;
    int m_alignRuns = 0;
    // Returned as the create dialog's result; IDCANCEL plays the user cancelling it.
    int m_dialogResult = IDOK;
    int m_pseudoRuns = 0;
    std::string m_pseudoSavePath;
    bool m_realPseudoRoute = false;  // the real Tone Mapping dialog
    // The last request passed to RunSaveDialog. m_saveDialogResult, empty by default, is returned
    // as the chosen path.
    SaveDialogRequest m_saveRequest;
    QString m_saveDialogResult;

    QString RunSaveDialog(const SaveDialogRequest& request) override
    {
        m_saveRequest = request;
        return m_saveDialogResult;
    }

protected:
    int RunCreateDialog(CCreateHdrDlg& dialog) override
    {
        // Fills the dialog as if the user had picked these pictures, with m_nCount taken from the
        // number of paths.
        dialog.m_nCount = int(m_paths.size());
        dialog.m_paths = m_paths;
        dialog.m_evs = m_evs;
        dialog.m_bSingleImage = m_singleImage;
        dialog.m_bAlign = m_align;
        return m_dialogResult;
    }
    // Align Files "closes" with OK after choosing the sharper weighting, or with Cancel.
    bool RunAlignFiles(AlignStepContext& context) override
    {
        ++m_alignRuns;
        // Every picture given to the create dialog reaches the align step.
        EXPECT_EQ(context.sources.size(), std::size_t(m_paths.size()));
        context.weighting = 1;
        // Returning false plays Cancel in Align Files.
        return m_alignAccepted;
    }
    void RunPseudoHdrToneMapping(SourceExposure& record, const std::string& savePath) override
    {
        if (m_realPseudoRoute) {
            // On the real route the actual Tone Mapping dialog opens, and WalkToneMapSaves then
            // drives it.
            CTonalithDoc::RunPseudoHdrToneMapping(record, savePath);
            return;
        }
        ++m_pseudoRuns;
        m_pseudoSavePath = savePath;
        // The single picture's 8-bit pixels must already be loaded when this step is reached.
        EXPECT_FALSE(record.pixels8.empty());
    }
};

class CreateNewHdriTest : public AppTestBase {
protected:
    // Writes a 24x16 picture at 24 bits per pixel in one grey level, with its first byte set to
    // 255, and returns its full path.
    QString Picture(const std::string& name, std::uint8_t level)
    {
        CBitmapImage picture;
        picture.Create(24, 16, 24);
        // Each row is 24 * 3 = 72 bytes, already a multiple of 4, so 24 * 16 * 3 = 1152 bytes
        // covers the whole picture.
        std::fill(picture.GetPixels(), picture.GetPixels() + 24 * 16 * 3, level);
        picture.GetPixels()[0] = 255;
        EXPECT_EQ(picture.Save(m_dir.File(name)), 0);
        return QString::fromStdString(m_dir.File(name));
    }

    CreatingDoc m_doc;
};

TEST_F(CreateNewHdriTest, TheMergeIsAModifiedUnsavedDocumentNamedAfterTheFirstPicture)
{
    m_doc.m_paths = {Picture("IMG_0042.jpg", 40), Picture("IMG_0043.jpg", 160)};
    m_doc.m_evs = {-2.0f, 0.0f};
    m_doc.OnCommand(ID_CREATE_NEW_HDRI);
    ASSERT_TRUE(m_doc.m_hdr.HasData());
    EXPECT_EQ(m_doc.m_hdr.GetWidth(), 24);
    EXPECT_TRUE(m_doc.m_displayDib.IsValid());
    EXPECT_EQ(m_doc.GetTitle(), QStringLiteral("IMG_0042"));
    EXPECT_TRUE(m_doc.GetPathName().isEmpty());
    EXPECT_TRUE(m_doc.IsModified());
    // The proposed name is the title with .hdr appended.
    EXPECT_EQ(CTonalithDoc::ProposedSaveName(m_doc.GetTitle()), QStringLiteral("IMG_0042.hdr"));
    EXPECT_TRUE(m_messages.empty());
}

// What the Tone Mapping dialog proposes, walked as a photographer in a hurry: Process, Enter on
// the proposed name (every question answered by its default button), then New Batch Set, which
// is closed at once.
struct ToneMapProposals {
    QString processFolder, processName, setName;
    std::vector<unsigned> questions;  // the types of the questions asked on the way
};

ToneMapProposals WalkToneMapSaves(const std::function<void()>& openToneMap)
{
    ToneMapProposals seen;
    // Answers each box with its default. MB_DEFBUTTON2 gets IDNO, any other Yes/No or
    // Yes/No/Cancel box gets IDYES, and everything else gets IDOK. The low four bits of the type
    // hold the button set, and only questions are recorded.
    const MessageBoxHandler previous = SetMessageBoxHandler([&seen](const std::string&, unsigned type) {
        const unsigned buttons = type & 0xF;
        if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
            seen.questions.push_back(type);
        if (type & MB_DEFBUTTON2)
            return int(IDNO);
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? int(IDYES) : int(IDOK);
    });
    // Step moves from Process to NewSet to Close to Done, each time the timer finds the Tone
    // Mapping dialog on top.
    enum class Step { Process, NewSet, Close, Done } step = Step::Process;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The timer fires inside whichever modal loop is running, so it checks which dialog is on
        // top: the file dialog, the batch set dialog or the Tone Mapping dialog.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* save = qobject_cast<QFileDialog*>(modal)) {
            seen.processFolder = save->directory().absolutePath();
            // fileNameEdit is the object name of the name box in Qt's own file dialog widget.
            // Return accepts the proposed name.
            auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            seen.processName = name->text();
            QTest::keyClick(name, Qt::Key_Return);
            // If Return left the dialog open, reject ends it so the walk cannot hang there.
            if (save->isVisible())
                save->reject();
        } else if (auto* set = qobject_cast<CNewBatchSetDlg*>(modal)) {
            seen.setName = set->m_strName;
            set->close();
        } else if (auto* tone = qobject_cast<CToneMapDlg*>(modal)) {
            // After 20 seconds in any step the walk jumps to Close, so a stuck render cannot hang
            // the test.
            if (waited.elapsed() > 20000)
                step = Step::Close;
            // Each question runs in a modal loop of its own, outside this timer's call.
            switch (step) {
            case Step::Process:
                step = Step::NewSet;
                QTimer::singleShot(0, tone, [tone] {
                    // IDOK on the Tone Mapping dialog is the Process button. A control that is
                    // missing or not a button simply skips the click.
                    if (auto* process = qobject_cast<QAbstractButton*>(tone->GetSkinControl(IDOK)))
                        process->click();
                });
                break;
            case Step::NewSet:
                if (seen.processName.isEmpty())
                    break;  // Process waits for the first render
                step = Step::Close;
                QTimer::singleShot(0, tone, [tone] {
                    QString folder, setPath;
                    // The folder and set path it fills are discarded. Only the name shown in the
                    // New Batch Set dialog, caught above, matters.
                    tone->AskNewBatchSet(folder, setPath);
                });
                break;
            case Step::Close:
                // Closes once the batch set name has been seen, or after the 20-second limit.
                if (!seen.setName.isEmpty() || waited.elapsed() > 20000) {
                    step = Step::Done;
                    tone->close();
                }
                break;
            case Step::Done: break;
            }
        }
    });
    // Polls every 5 ms. openToneMap blocks in the dialog's modal loop until the Close step closes
    // it.
    poll.start(5);
    openToneMap();
    // Done is reached only if the walk itself closed the dialog.
    EXPECT_EQ(step, Step::Done);
    // Puts back the handler that was active before, so the test's own recorder sees later
    // messages.
    SetMessageBoxHandler(previous);
    return seen;
}

// Every save the program proposes after a merge, with the results and batch sets going to the
// bracket's own folder: none names a photograph of the bracket, and none of them changes.
TEST_F(CreateNewHdriTest, NoSaveItProposesReplacesAPhotographOfTheBracket)
{
    // The output and batch folders both point at the bracket's own folder, where a proposed name
    // could land on a photograph.
    CProfile::WriteProfileString(ProfileKeys::kDocument, ProfileKeys::kOutPath, QString::fromStdString(m_dir.Path()));
    CProfile::WriteProfileString(ProfileKeys::kBatch, ProfileKeys::kPath, QString::fromStdString(m_dir.Path()));
    m_doc.m_paths = {Picture("desk.ev-2.jpg", 40), Picture("desk.ev0.jpg", 160)};
    m_doc.m_evs = {-2.0f, 0.0f};
    std::vector<std::vector<std::uint8_t>> originals;
    for (const QString& path : m_doc.m_paths)
        originals.push_back(ReadFileBytes(path.toStdString()));
    m_doc.OnCommand(ID_CREATE_NEW_HDRI);
    ASSERT_TRUE(m_doc.m_hdr.HasData());
    EXPECT_TRUE(m_doc.GetPathName().isEmpty());

    const ToneMapProposals proposed = WalkToneMapSaves([this] { m_doc.OnCommand(ID_TONEMAP_HDR); });
    EXPECT_EQ(proposed.processFolder.toStdString(), m_dir.Path());
    // The first photograph's name without its last extension, plus _hdr.jpg, and the file must
    // actually have been written.
    EXPECT_EQ(proposed.processName.toStdString(), "desk.ev-2_hdr.jpg");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_dir.File("desk.ev-2_hdr.jpg"))));
    EXPECT_EQ(proposed.setName.toStdString(), "desk.ev-2_hdr");
    // No Yes/No question, such as one about overwriting, came up on the way.
    EXPECT_TRUE(proposed.questions.empty());

    // An empty result plays a cancelled save dialog, so DoSave returns false while the request it
    // built is still recorded.
    m_doc.m_saveDialogResult = QString();
    EXPECT_FALSE(m_doc.DoSave(QString(), true));
    EXPECT_EQ(m_doc.m_saveRequest.fileName.toStdString(), "desk.ev-2_hdr.hdr");
    EXPECT_EQ(m_doc.m_saveRequest.folder.toStdString(), m_dir.Path());
    // Saved elsewhere, the image still does not carry a photograph's name: reopened later
    // without its bracket, its name is what Process proposes, wherever that goes.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_dir.File("elsewhere"))));
    CProfile::WriteProfileString(ProfileKeys::kDocument, ProfileKeys::kOutPath,
                                 QString::fromStdString(m_dir.File("elsewhere")));
    EXPECT_FALSE(m_doc.DoSave(QString(), true));
    EXPECT_EQ(m_doc.m_saveRequest.fileName.toStdString(), "desk.ev-2_hdr.hdr");
    // Compares each source file with the bytes read before the merge.
    for (std::size_t i = 0; i < originals.size(); ++i)
        EXPECT_EQ(ReadFileBytes(m_doc.m_paths[int(i)].toStdString()), originals[i]) << i;
}

// The pseudo-HDR route's names keep every dot of the photograph's name.
TEST_F(CreateNewHdriTest, PseudoHdrNamesKeepEveryDotOfThePhotographsName)
{
    CProfile::WriteProfileString(ProfileKeys::kBatch, ProfileKeys::kPath, QString::fromStdString(m_dir.Path()));
    // One picture with dots inside its name, in single-image mode on the real Tone Mapping route.
    m_doc.m_paths = {Picture("a.b.c.jpg", 90)};
    m_doc.m_evs = {0.0f};
    m_doc.m_singleImage = true;
    m_doc.m_realPseudoRoute = true;
    const std::vector<std::uint8_t> original = ReadFileBytes(m_dir.File("a.b.c.jpg"));
    const ToneMapProposals proposed = WalkToneMapSaves([this] { m_doc.OnCreateNewHdri(); });
    // Only the final .jpg is removed: a.b.c, then _fhdr.jpg.
    EXPECT_EQ(proposed.processName.toStdString(), "a.b.c_fhdr.jpg");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_dir.File("a.b.c_fhdr.jpg"))));
    EXPECT_EQ(proposed.setName.toStdString(), "a.b.c_fhdr");
    EXPECT_EQ(ReadFileBytes(m_dir.File("a.b.c.jpg")), original);
}

TEST_F(CreateNewHdriTest, NoToTheQuestionKeepsTheImageAndTheOtherExitsLeaveItEmptyAndUnmodified)
{
    m_doc.m_paths = {Picture("a.jpg", 40), Picture("b.jpg", 160)};
    m_doc.m_evs = {-2.0f, 0.0f};
    m_doc.OnCreateNewHdri();
    const auto merged = PixelsOf(m_doc.m_hdr);

    // A second create on the modified merge asks first. IDNO keeps the merge, and that question is
    // the only message recorded.
    m_answer = IDNO;
    m_doc.OnCreateNewHdri();
    EXPECT_EQ(PixelsOf(m_doc.m_hdr), merged);
    EXPECT_EQ(m_messages.size(), 1u);

    m_answer = IDYES;
    // Yes discards the merge, and then the create dialog is cancelled, so the document ends empty
    // and unmodified.
    m_doc.m_dialogResult = IDCANCEL;
    m_doc.OnCreateNewHdri();
    EXPECT_FALSE(m_doc.m_hdr.HasData());
    EXPECT_FALSE(m_doc.IsModified());

    m_doc.m_dialogResult = IDOK;
    m_doc.m_paths = {Picture("single.jpg", 90)};
    m_doc.m_evs = {0.0f};
    m_doc.m_singleImage = true;
    // A single image goes through the pseudo-HDR step instead of a merge. It proposes
    // single_fhdr.jpg beside the picture and leaves the document empty and Untitled.
    m_doc.OnCreateNewHdri();
    EXPECT_EQ(m_doc.m_pseudoRuns, 1);
    EXPECT_EQ(m_doc.m_pseudoSavePath, m_dir.File("single_fhdr.jpg"));
    EXPECT_FALSE(m_doc.m_hdr.HasData());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.GetTitle(), QStringLiteral("Untitled"));

    m_doc.m_singleImage = false;
    // gone.jpg is never written, so reading it fails with one message naming it, and nothing is
    // merged.
    m_doc.m_paths = {Picture("c.jpg", 90), QString::fromStdString(m_dir.File("gone.jpg"))};
    m_doc.m_evs = {0.0f, 1.0f};
    m_messages.clear();
    m_doc.OnCreateNewHdri();
    EXPECT_EQ(m_messages, std::vector<std::string>{"Cannot read file!\n" + m_dir.File("gone.jpg") + "\nthe file does not exist"});
    EXPECT_FALSE(m_doc.m_hdr.HasData());
    EXPECT_FALSE(m_doc.IsModified());
}

}  // namespace

TEST_F(CreateNewHdriTest, TheAlignRouteMergesAfterAlignFilesAndNothingAfterItsCancel)
{
    m_doc.m_paths = {Picture("a.jpg", 40), Picture("b.jpg", 160)};
    m_doc.m_evs = {-2.0f, 0.0f};
    m_doc.m_align = true;
    // With align on, Align Files runs once before the merge.
    m_doc.OnCreateNewHdri();
    EXPECT_EQ(m_doc.m_alignRuns, 1);
    EXPECT_TRUE(m_doc.m_hdr.HasData());
    EXPECT_TRUE(m_doc.IsModified());

    // IDYES discards the modified merge when asked, and the cancelled Align Files then leaves the
    // document empty and unmodified.
    m_answer = IDYES;
    m_doc.m_alignAccepted = false;
    m_doc.OnCreateNewHdri();
    EXPECT_EQ(m_doc.m_alignRuns, 2);
    EXPECT_FALSE(m_doc.m_hdr.HasData());
    EXPECT_FALSE(m_doc.IsModified());
}
