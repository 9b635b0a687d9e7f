/*
 * Exercises the Create HDR dialog: adding pictures through the add dialog or by drop, EVs read
 * from files or typed, the checks OnOK makes before handing over counts, EVs and factors, the
 * single-picture choice, thumbnails read beside the window and the add-images file filter.
 * ScriptedCreateDlg replaces the file dialog and the single-image dialog with fixed answers. SetUp
 * swaps in a message box handler that records each text and returns the fixture's answer, and
 * TearDown restores the previous handler. Members are built in declaration order, so the test
 * application exists before the dialog, and background reads are awaited by polling with qWaitFor
 * for up to 30 seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>

#include "BracketFixtures.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "create/core/SimulatorRecords.h"
#include "create/dialog/CreateHdrDlg.h"
#include "create/dialog/SingleImageDlg.h"
#include "ui/PrevFileDlg.h"
#include "ui/SkinButton.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/ControlProperties.h"
#include "platform/qt/Profile.h"
#include "res/Resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// The dialog with its two modal questions answered by the test.
class ScriptedCreateDlg : public CCreateHdrDlg {
public:
    using CCreateHdrDlg::OnOK;
    using CCreateHdrDlg::OnTimer;
    using CCreateHdrDlg::dropEvent;
    // Stands in for the file dialog: the names set in chosen are added as if picked.
    QStringList RunAddImagesDialog() override { return chosen; }
    // Stands in for the single-image dialog: it records the choice the dialog came with and
    // whether both its previews had pixels, then returns singleAnswer without showing anything.
    int RunSingleImageDialog(CSingleImageDlg& dialog) override
    {
        preselected = dialog.m_nChoice;
        hadPictures = dialog.m_fullPreview.m_image.HasPixels() && dialog.m_pseudoPreview.m_image.HasPixels();
        return singleAnswer;
    }
    QStringList chosen;
    int singleAnswer = IDOK;
    int preselected = -1;
    bool hadPictures = false;
};

class CreateHdrDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A private profile: the folder of the last pictures added is written there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_settings.Path()));
        // Every message box in the dialog comes here: each text is kept in order and answer is
        // returned, IDOK unless a test changes it.
        m_previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            messages.push_back(text);
            return answer;
        });
        ASSERT_TRUE(m_dlg.Create(IDD_CREATE_HDR, nullptr));
    }
    void TearDown() override
    {
        m_dlg.DestroyWindow();
        SetMessageBoxHandler(m_previous);
    }
    QString File(const std::string& name) const { return QString::fromStdString(dir.File(name)); }
    // Writes b0, b2 and b4 at EV -2, 0 and 2, each 240 by 160. Tagged files carry the pair {ev *
    // 3, 3}, e.g. {-6, 3} for b0, which the list shows as -2.00 EV; untagged files carry none.
    void WriteBracket(bool tagged)
    {
        for (int ev : {-2, 0, 2}) {
            const auto bias = tagged ? std::optional(std::pair{ev * 3, 3}) : std::nullopt;
            ASSERT_TRUE(bracket::WriteCameraJpeg(dir.File("b" + std::to_string(ev + 2) + ".jpg"), 240, 160, ev, bias));
        }
    }
    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < m_dlg.m_list.GetCount(); ++i)
            lines << m_dlg.m_list.GetText(i);
        return lines;
    }
    // Thumbnails are read beside the window; the simulator follows the last of them.
    void WaitForThumbnails()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                // Ready only when every entry has thumbnailRead set.
                return std::all_of(m_dlg.m_entries.begin(), m_dlg.m_entries.end(),
                                   [](const auto& entry) { return entry->thumbnailRead; });
            },
            30000));
    }
    // The EVs the files record are read beside the window.
    void WaitForExposures()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_dlg.AllExposuresRead(); }, 30000));
    }
    void AddChosen()
    {
        m_dlg.OnAddImages();
        WaitForExposures();
    }
    // Sets the EV field and runs timer 1 at once, so the text is taken without waiting for the
    // real timer.
    void TypeEv(const QString& text)
    {
        qobject_cast<QLineEdit*>(m_dlg.GetSkinControl(IDC_CH_EV_EDIT))->setText(text);
        m_dlg.OnTimer(1);
    }

    QApplication& m_app = TestApplication();  // before the dialog
    TempDir m_settings;
    TempDir dir;
    ScriptedCreateDlg m_dlg;
    std::vector<std::string> messages;
    int answer = IDOK;
    MessageBoxHandler m_previous;
};

// DialogItems gives the control order: Add Images first, OK second to last and Cancel last, with
// focus on Add Images and Align enabled and checked.
TEST_F(CreateHdrDlgTest, AddImagesFirstAndFocusedOkCancelLastAlignOn)
{
    const std::vector<QWidget*> items = m_dlg.DialogItems();
    EXPECT_EQ(GetDlgCtrlID(items.front()), IDC_CH_ADD_IMAGES);
    EXPECT_EQ(GetDlgCtrlID(items[items.size() - 2]), IDOK);
    EXPECT_EQ(GetDlgCtrlID(items.back()), IDCANCEL);
    EXPECT_EQ(m_dlg.focusWidget(), m_dlg.GetSkinControl(IDC_CH_ADD_IMAGES));
    auto* align = qobject_cast<QAbstractButton*>(m_dlg.GetSkinControl(IDC_CH_ALIGN));
    EXPECT_TRUE(align->isEnabled());
    EXPECT_TRUE(static_cast<CSkinButton*>(align)->GetCheck());
    // Guess EV and the bench fit thumbnails into the same preview.
    EXPECT_EQ(m_dlg.m_selectedPreview.size(), QSize(kSelectedPreviewWidth, kSelectedPreviewHeight));
}

// The recorded EVs label the lines, the first line is selected and the added folder is written to
// the profile. OK then hands over count 3 and factors of 2^EV, e.g. 2^-2 = 0.25, without any
// message.
TEST_F(CreateHdrDlgTest, TaggedBracketShowsItsEvsAndOkHandsThemOver)
{
    WriteBracket(true);
    m_dlg.chosen = {File("b0.jpg"), File("b2.jpg"), File("b4.jpg")};
    AddChosen();
    EXPECT_EQ(Lines(), (QStringList{"b0.jpg ... -2.00 EV", "b2.jpg ... +0.00 EV", "b4.jpg ... +2.00 EV"}));
    EXPECT_EQ(m_dlg.m_list.GetCurSel(), 0);
    WaitForThumbnails();
    EXPECT_TRUE(m_dlg.m_simulatorPreview.m_image.HasPixels());  // Auto Update is on by default
    EXPECT_EQ(CProfile::GetProfileString("Settings", "AddImg"), QString::fromStdString(dir.Path()));
    m_dlg.OnOK();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(m_dlg.m_nCount, 3);
    EXPECT_EQ(m_dlg.m_evs, (std::vector<float>{-2.0f, 0.0f, 2.0f}));
    EXPECT_EQ(m_dlg.m_factors, (std::vector<float>{0.25f, 1.0f, 4.0f}));
    EXPECT_TRUE(m_dlg.m_bAlign);  // the check starts on
}

// Typing goes to the first line, which is selected; each case gives the expected line and whether
// the EV counts as set. "abc" sets nothing, 25 and nan keep the previous 1.5 but it stays set, and
// a value with spaces around it is accepted.
TEST_F(CreateHdrDlgTest, TypedEvsAreAcceptedOnlyWhenNumericAndWithinRange)
{
    WriteBracket(false);
    m_dlg.chosen = {File("b0.jpg"), File("b2.jpg")};
    AddChosen();
    const struct {
        const char* text;
        const char* line;
        bool set;
    } cases[] = {
        {"abc", "b0.jpg ... +0.00 EV", false},
        {"1.5", "b0.jpg ... +1.50 EV", true},
        {"25", "b0.jpg ... +1.50 EV", true},  // outside +-20: refused, the previous value stays
        {"nan", "b0.jpg ... +1.50 EV", true},
        {" -0.7 ", "b0.jpg ... -0.70 EV", true},
    };
    for (const auto& c : cases) {
        TypeEv(QString::fromLatin1(c.text));
        EXPECT_EQ(m_dlg.m_list.GetText(0), QString::fromLatin1(c.line)) << c.text;
        EXPECT_EQ(m_dlg.m_entries[0]->evSet, c.set) << c.text;
    }
}

// The EVs the files record arrive after the list shows the files; a value typed meanwhile wins,
// and OK waits for the others.
TEST_F(CreateHdrDlgTest, RecordedEvsAreReadBesideTheWindowAndOkWaitsForThem)
{
    WriteBracket(true);
    // The hook makes every metadata read wait on this promise, so the lines stay at +0.00 EV until
    // the release.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    SetExposureMetadataReadHookForTests([released] { released.wait(); });
    m_dlg.chosen = {File("b0.jpg"), File("b2.jpg"), File("b4.jpg")};
    m_dlg.OnAddImages();
    EXPECT_EQ(Lines(), (QStringList{"b0.jpg ... +0.00 EV", "b2.jpg ... +0.00 EV", "b4.jpg ... +0.00 EV"}));
    EXPECT_FALSE(m_dlg.AllExposuresRead());
    // Typed while b0's recorded -2 is still unread; the typed -1.5 must win.
    TypeEv(QStringLiteral("-1.5"));
    // Released from inside OK's wait.
    QTimer::singleShot(0, [&release] { release.set_value(); });
    // OnOK waits for the reads while events run, which fires the single shot; b0 keeps -1.5 while
    // b2 and b4 get their recorded 0 and 2.
    m_dlg.OnOK();
    // The hook is cleared so that later reads do not block.
    SetExposureMetadataReadHookForTests({});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(m_dlg.m_evs, (std::vector<float>{-1.5f, 0.0f, 2.0f}));
}

// Three untagged files: OK warns once and, on Yes, guesses EVs but stays open. The guesses keep b2
// at 0, put b0 below -1 and b4 above 1, and a second OK accepts.
TEST_F(CreateHdrDlgTest, OkRefusesTwoUnsetEvsAndYesGuessesThem)
{
    WriteBracket(false);
    m_dlg.chosen = {File("b0.jpg"), File("b2.jpg"), File("b4.jpg")};
    AddChosen();
    answer = IDYES;
    m_dlg.OnOK();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Not all Exposures were set!", 0), 0u);
    EXPECT_EQ(m_dlg.m_nCount, 0);  // still open
    // Two stops apart through the camera curve: the guesses keep the order and the spacing.
    const QStringList lines = Lines();
    EXPECT_TRUE(lines[1].endsWith("+0.00 EV")) << lines[1].toStdString();
    EXPECT_LT(m_dlg.m_entries[0]->ev, -1.0);
    EXPECT_GT(m_dlg.m_entries[2]->ev, 1.0);
    m_dlg.OnOK();
    EXPECT_EQ(m_dlg.m_nCount, 3);
}

TEST_F(CreateHdrDlgTest, OneUnsetEvIsAcceptedAndAnEmptyListIsNot)
{
    // An empty list is refused with its own message.
    m_dlg.OnOK();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("You didn't load any image.", 0), 0u);
    WriteBracket(false);
    m_dlg.chosen = {File("b0.jpg"), File("b2.jpg")};
    AddChosen();
    TypeEv(QStringLiteral("0"));  // a typed 0 is set
    // Of the two lines only b0 has a set EV, and OK still accepts both.
    m_dlg.OnOK();
    EXPECT_EQ(m_dlg.m_nCount, 2);
}

TEST_F(CreateHdrDlgTest, SingleImageChoiceIsPreselectedAndSetsTheFlag)
{
    WriteBracket(false);
    m_dlg.chosen = {File("b2.jpg")};
    AddChosen();
    // A single picture sends OK to the single-image dialog, which must open on PSEUDO_HDR with
    // both previews filled; Cancel there keeps this dialog open.
    m_dlg.singleAnswer = IDCANCEL;
    m_dlg.OnOK();
    EXPECT_EQ(m_dlg.m_nCount, 0);
    EXPECT_EQ(m_dlg.preselected, int(CSingleImageDlg::PSEUDO_HDR));
    EXPECT_TRUE(m_dlg.hadPictures);
    // OK there hands over one picture with m_bSingleImage set.
    m_dlg.singleAnswer = IDOK;
    m_dlg.OnOK();
    EXPECT_EQ(m_dlg.m_nCount, 1);
    EXPECT_TRUE(m_dlg.m_bSingleImage);
}

TEST_F(CreateHdrDlgTest, DropsAddOnlyPictureFilesAndRemoveKeepsTheLine)
{
    WriteBracket(true);
    QMimeData data;
    // notes.txt is dropped between two pictures and never reaches the list.
    data.setUrls({QUrl::fromLocalFile(File("b0.jpg")), QUrl::fromLocalFile(File("notes.txt")),
                  QUrl::fromLocalFile(File("b4.jpg"))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_dlg.dropEvent(&drop);
    WaitForExposures();
    EXPECT_EQ(Lines(), (QStringList{"b0.jpg ... -2.00 EV", "b4.jpg ... +2.00 EV"}));
    m_dlg.m_list.SetCurSel(1);
    m_dlg.OnRemoveImage();
    EXPECT_EQ(Lines(), QStringList{"b0.jpg ... -2.00 EV"});
    EXPECT_EQ(m_dlg.m_list.GetCurSel(), 0);
    m_dlg.OnRemoveImage();
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_FALSE(m_dlg.m_simulatorPreview.m_image.HasPixels());
}

TEST_F(CreateHdrDlgTest, AnUnreadableFileNeverShowsAnEarlierPicture)
{
    WriteBracket(true);
    // A file holding text instead of picture bytes, selected after b0, so a stale b0 thumbnail
    // would be visible here.
    WriteFileText(dir.File("broken.jpg"), "not a picture");
    m_dlg.chosen = {File("b0.jpg"), File("broken.jpg")};
    AddChosen();
    m_dlg.m_list.SetCurSel(1);
    WaitForThumbnails();
    // Either no pixels or the no-thumbnail flag, for the entry and for the selected preview alike.
    EXPECT_FALSE(m_dlg.m_entries[1]->thumbnail.HasPixels() && !m_dlg.m_entries[1]->noThumbnail);
    EXPECT_FALSE(m_dlg.m_selectedPreview.m_image.HasPixels() && !m_dlg.m_selectedPreview.m_bNoThumbnail);
}

}  // namespace

// The newest selection wins: the preview shows the line selected last, whatever was being read.
TEST_F(CreateHdrDlgTest, ThePreviewShowsTheLineSelectedLast)
{
    WriteBracket(true);
    m_dlg.chosen = {File("b0.jpg"), File("b2.jpg"), File("b4.jpg")};
    AddChosen();
    m_dlg.m_list.SetCurSel(2);
    m_dlg.m_list.SetCurSel(1);
    WaitForThumbnails();
    // A short wait lets any late preview update land before the check.
    QTest::qWait(50);
    ASSERT_EQ(m_dlg.m_pSelected, m_dlg.m_entries[1].get());
    const CBitmapImage& shown = m_dlg.m_selectedPreview.m_image;
    const CBitmapImage& wanted = m_dlg.m_entries[1]->thumbnail;
    ASSERT_TRUE(shown.HasPixels());
    ASSERT_EQ(shown.GetWidth(), wanted.GetWidth());
    ASSERT_EQ(shown.GetHeight(), wanted.GetHeight());
    // Bytes are compared over the full 24-bit buffer size for the thumbnail's width and height.
    EXPECT_EQ(std::memcmp(shown.GetPixels(), wanted.GetPixels(),
                          CBitmapImage::GetBufferSize(wanted.GetWidth(), wanted.GetHeight(), 24)),
              0);
}

// A file whose preview failed in the open dialog is not read again when the list takes it:
// here the file reads well by now, with its size and time unchanged, and still shows the
// pattern. OK then goes ahead on that pattern without reading anything.
TEST_F(CreateHdrDlgTest, AThumbnailThatFailedInTheOpenDialogIsNotReadAgain)
{
    WriteBracket(true);
    const std::string path = dir.File("b2.jpg");
    const std::vector<std::uint8_t> good = ReadFileBytes(path);
    std::vector<std::uint8_t> broken = good;
    // Keeps the first 4 bytes and zeroes the rest, so the file length does not change.
    std::fill(broken.begin() + 4, broken.end(), std::uint8_t(0));
    WriteFileBytes(path, broken);
    const auto stamp = std::filesystem::last_write_time(path);
    {
        // An open-dialog preview at the list's preview size fails on the broken file.
        CThumbnailStatic openDialogPreview;
        openDialogPreview.resize(kSelectedPreviewWidth, kSelectedPreviewHeight);
        openDialogPreview.ShowFile(File("b2.jpg"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialogPreview.IsLoading(); }, 30000));
        ASSERT_TRUE(openDialogPreview.m_bNoThumbnail);
    }
    // The good bytes go back and the old time is restored, so size and time now match what the
    // failed preview saw.
    WriteFileBytes(path, good);
    std::filesystem::last_write_time(path, stamp);

    m_dlg.chosen = {File("b2.jpg")};
    AddChosen();
    WaitForThumbnails();
    // The entry keeps the failed result instead of reading the now good file, and OK accepts it.
    EXPECT_TRUE(m_dlg.m_entries[0]->noThumbnail);
    m_dlg.OnOK();
    EXPECT_EQ(m_dlg.m_nCount, 1);
}

// A picture previewed in the open dialog is not decoded again when the list takes it at its
// own size: here the file is broken by now, with its size and time unchanged, and the list still
// shows the picture. Once its time changes, it is read again and fails.
TEST_F(CreateHdrDlgTest, APicturePreviewedInTheOpenDialogIsNotDecodedAgainForTheList)
{
    WriteBracket(true);
    const std::string path = dir.File("b2.jpg");
    {
        CThumbnailStatic openDialogPreview;
        // Preview at 142 by 143; the list entry later has width kSelectedPreviewWidth - 2, taken
        // from this preview without decoding the file.
        openDialogPreview.resize(142, 143);
        openDialogPreview.ShowFile(File("b2.jpg"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !openDialogPreview.IsLoading(); }, 30000));
        ASSERT_EQ(openDialogPreview.m_outcome, CThumbnailLoader::THUMB_PICTURE);
    }
    std::vector<std::uint8_t> broken = ReadFileBytes(path);
    std::fill(broken.begin() + 4, broken.end(), std::uint8_t(0));
    // The time is read before the broken bytes are written and put back afterwards, so size and
    // time both look unchanged.
    const auto stamp = std::filesystem::last_write_time(path);
    WriteFileBytes(path, broken);
    std::filesystem::last_write_time(path, stamp);

    m_dlg.chosen = {File("b2.jpg")};
    AddChosen();
    WaitForThumbnails();
    ASSERT_EQ(m_dlg.m_entries.size(), 1u);
    EXPECT_FALSE(m_dlg.m_entries[0]->noThumbnail);
    EXPECT_EQ(m_dlg.m_entries[0]->thumbnail.GetWidth(), kSelectedPreviewWidth - 2);

    // Two seconds later counts as a change of time, so a new preview reads the broken file and
    // fails.
    std::filesystem::last_write_time(path, stamp + std::chrono::seconds(2));
    CThumbnailStatic again;
    again.resize(142, 143);
    again.ShowFile(File("b2.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.IsLoading(); }, 30000));
    EXPECT_EQ(again.m_outcome, CThumbnailLoader::THUMB_FAILED);
}

TEST(CreateHdrAddImagesFilterTest, ListsEveryNameTheLoaderReadsAndOffersAllFiles)
{
    // The application must exist before the file dialog is built.
    QApplication& app = TestApplication();
    (void)app;
    TempDir folder;
    // Eight empty files: six picture names with mixed-case extensions, a text file and a name with
    // a double extension.
    for (const char* name : {"a.jpg", "b.JPEG", "c.tiff", "d.tif", "e.CR2", "f.png", "g.txt", "h.hdr.bak"})
        QFile(QString::fromStdString(folder.File(name))).open(QIODevice::WriteOnly);
    CPrevFileDlg dialog(true, {}, {}, 0, CCreateHdrDlg::AddImagesFilter(), nullptr);
    const QStringList filters = dialog.nameFilters();
    ASSERT_FALSE(filters.isEmpty());
    // The patterns between an entry's last parentheses, as the dialog matches names.
    const auto listed = [&](const QString& filter) {
        // For "All files (*.*)" the opening parenthesis is at index 10, and mid(11, 15 - 10 - 2 =
        // 3) gives "*.*"; the patterns are split on spaces.
        const int open = int(filter.lastIndexOf(u'('));
        const QStringList patterns = filter.mid(open + 1, filter.size() - open - 2).split(u' ');
        return QDir(QString::fromStdString(folder.Path())).entryList(patterns, QDir::Files, QDir::Name);
    };
    // The first entry lists just the six picture files, leaving out g.txt and h.hdr.bak; the last
    // entry offers all files and matches all eight.
    EXPECT_EQ(listed(filters.first()), (QStringList{"a.jpg", "b.JPEG", "c.tiff", "d.tif", "e.CR2", "f.png"}));
    EXPECT_TRUE(filters.last().startsWith("All files (*.*)")) << filters.last().toStdString();
    EXPECT_EQ(listed(filters.last()).size(), 8);
}
