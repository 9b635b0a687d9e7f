/*
 * Tests CPrevFileDlg, a file dialog with a side panel that holds a Preview check box and a
 * thumbnail control. The fixture fills a temp folder with an HDR, a compressed KRV, two JPEGs, a
 * DNG embedding one of them, and a text file, and turns preview on before each test. Selection
 * tests call OnFileNameChange directly, then poll IsLoading, because thumbnails are read beside
 * the window. List and column tests show the dialog and turn the event loop until the file system
 * model has filled. The preview setting is set through a static call, and the unticking test
 * expects it to carry over to later dialogs.
 */
#include "res/Resource.h"
#include "ui/PrevFileDlg.h"

#include "PreviewFixtures.h"
#include "UiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace PreviewFixtures;

namespace {

class PrevFileDlgTest : public ::testing::Test {
protected:
    // Runs before each test; SetPreviewOn(true) puts back the shared preview setting, which an
    // earlier test may have turned off by unticking the check box.
    PrevFileDlgTest()
    {
        TestApplication();
        CPrevFileDlg::SetPreviewOn(true);
        CHdrImage hdr;
        MakeRampHdr(hdr, 120, 80);
        hdr.WriteRadiance(dir.File("scene.hdr"));
        hdr.WriteKrv(dir.File("packed.krv"));
        WriteRgbPicture(dir.File("photo.jpg"), 300, 200, 200, 100, 50);
        WriteRgbPicture(dir.File("thumb.jpg"), 160, 120, 30, 60, 220);
        // The DNG carries thumb.jpg's bytes as its embedded picture at 160 × 120, so its preview
        // comes from that JPEG.
        WriteFileBytes(dir.File("IMG_0001.dng"), MakeDng(ReadFileBytes(dir.File("thumb.jpg")), 160, 120));
        // Two bytes under a .txt name: a file the preview cannot picture.
        WriteFileBytes(dir.File("notes.txt"), {'h', 'i'});
    }
    QString File(const char* name) const { return QString::fromStdString(dir.File(name)); }
    // The selection notification, then the wait for the thumbnail read beside the window.
    static void Select(CPrevFileDlg& dialog, const QString& path)
    {
        dialog.OnFileNameChange(path);
        WaitForPreview(dialog);
    }
    static void WaitForPreview(CPrevFileDlg& dialog)
    {
        // Polls for up to 30 seconds while turning the event loop, so the read's result reaches
        // the preview before the test inspects it.
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.m_preview.IsLoading(); }, 30000));
    }
    QAbstractButton* PreviewCheck(CPrevFileDlg& dialog)
    {
        // The check box lives in the side panel and is looked up by its resource id; the cast
        // yields null if it is missing or is not a button.
        return qobject_cast<QAbstractButton*>(dialog.m_panel.GetDlgItem(IDC_PREVIEW_CHECK));
    }

    TempDir dir;
};

}  // namespace

TEST_F(PrevFileDlgTest, ThePanelHoldsThePreviewCheckBoxAndTheThumbnail)
{
    // The pipe-separated filter, ending in '||', is expected to become Qt name filters, with ';'
    // turned into spaces and '*.*' into '*'.
    CPrevFileDlg dialog(true, {}, {}, 0, QStringLiteral("Pictures|*.jpg;*.png|All Files|*.*||"));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.nameFilters(), (QStringList{QStringLiteral("Pictures (*.jpg *.png)"), QStringLiteral("All Files (*)")}));
    ASSERT_NE(PreviewCheck(dialog), nullptr);
    EXPECT_EQ(PreviewCheck(dialog)->text(), QStringLiteral("&Preview"));
    EXPECT_TRUE(PreviewCheck(dialog)->isChecked());
    // The panel's picture id must resolve to the dialog's own m_preview member, parented to the
    // panel.
    EXPECT_EQ(dialog.m_panel.GetDlgItem(IDC_PREVIEW_PICTURE), &dialog.m_preview);
    EXPECT_EQ(dialog.m_preview.parentWidget(), &dialog.m_panel);
    EXPECT_TRUE(dialog.m_panel.isAncestorOf(PreviewCheck(dialog)));
    EXPECT_TRUE(dialog.isAncestorOf(&dialog.m_panel));
}

TEST_F(PrevFileDlgTest, PreviewsHdrCompressedHdrJpegAndRawThumbnailsAndNoThumbnailOtherwise)
{
    CPrevFileDlg dialog(true);
    const struct {
        const char* name;
        bool noThumbnail;
    } cases[] = {
        {"scene.hdr", false}, {"packed.krv", false}, {"photo.jpg", false}, {"IMG_0001.dng", false}, {"notes.txt", true},
    };
    // Every case, the text file included, ends with pixels; m_bNoThumbnail tells a real picture
    // from the "No Thumbnail" pattern.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(dialog, File(c.name));
        EXPECT_TRUE(dialog.m_preview.m_image.HasPixels());
        EXPECT_EQ(dialog.m_preview.m_bNoThumbnail, c.noThumbnail);
    }
    Select(dialog, File("photo.jpg"));
    // m_loadedSize holds the size as read; photo.jpg was written 300 wide.
    EXPECT_EQ(dialog.m_preview.m_loadedSize.width, 300);
    // A typed name that is not there keeps the picture; a new folder clears it.
    Select(dialog, File("typed-but-missing.jpg"));
    EXPECT_EQ(dialog.m_preview.m_loadedSize.width, 300);
    // A folder change drops the picture, although the same file is still the last selection.
    dialog.OnFolderChange();
    EXPECT_FALSE(dialog.m_preview.m_image.HasPixels());
}

TEST_F(PrevFileDlgTest, UntickingClearsAtOnceAndTickingShowsTheSelectionForEveryLaterDialog)
{
    {
        CPrevFileDlg dialog(true);
        Select(dialog, File("photo.jpg"));
        ASSERT_TRUE(dialog.m_preview.m_image.HasPixels());
        // Clicking turns the shared setting off and clears the picture at once, without waiting
        // for any read.
        PreviewCheck(dialog)->click();
        EXPECT_FALSE(CPrevFileDlg::IsPreviewOn());
        EXPECT_FALSE(dialog.m_preview.m_image.HasPixels());
        // While unticked, a selection loads nothing.
        Select(dialog, File("scene.hdr"));
        EXPECT_FALSE(dialog.m_preview.m_image.HasPixels());
        // Ticking again reads the current selection, scene.hdr, so the test must wait for that
        // read.
        PreviewCheck(dialog)->click();
        WaitForPreview(dialog);
        EXPECT_TRUE(dialog.m_preview.m_image.HasPixels());
        // Leaves the box unticked as this dialog is destroyed, so the next dialog starts with
        // preview off.
        PreviewCheck(dialog)->click();
    }
    CPrevFileDlg later(true);
    EXPECT_FALSE(PreviewCheck(later)->isChecked());
}

TEST_F(PrevFileDlgTest, SelectingAFileInTheListShowsItsThumbnail)
{
    CPrevFileDlg dialog(true);
    dialog.setDirectory(QString::fromStdString(dir.Path()));
    dialog.show();
    const QDeadlineTimer deadline(30000);
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_TRUE(model && list);
    // The list fills in the background; the user can pick the file once it is listed.
    while (!dialog.m_preview.m_image.HasPixels() && !deadline.hasExpired()) {
        const QModelIndex index = model->index(File("photo.jpg"));
        if (index.isValid())
            list->setCurrentIndex(index);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_TRUE(dialog.m_preview.m_image.HasPixels());
    // Picking through the list also sets the path the dialog would return.
    EXPECT_EQ(dialog.GetPathName(), File("photo.jpg"));
}

// The list's columns fit what they show once the folder is read: no size or date cut short.
TEST_F(PrevFileDlgTest, ColumnsAreSizedToTheirContent)
{
    // Only "All Files" is offered, so every fixture file is listed.
    CPrevFileDlg dialog(true, QString(), QString(), 0, QStringLiteral("All Files|*.*||"), nullptr);
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QHeaderView* header = view->header();
    // Whatever widths an earlier dialog left behind, they are cut short here.
    for (int column = 0; column < header->count(); ++column)
        header->resizeSection(column, 12);
    dialog.setDirectory(QString::fromStdString(dir.Path()));
    dialog.show();
    const QAbstractItemView* items = view;  // the content's width per column is public here
    const QDeadlineTimer deadline(30000);
    // Waits until all six fixture files are listed and column 3 (modified date, in
    // QFileSystemModel's column order) has grown to its content width.
    while (!deadline.hasExpired() &&
           (view->model()->rowCount(view->rootIndex()) < 6 || header->sectionSize(3) < items->sizeHintForColumn(3)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GE(view->model()->rowCount(view->rootIndex()), 6);
    // Column 0, the names, is left out here; the next test checks it against the viewport's width.
    for (int column = 1; column < header->count(); ++column)
        EXPECT_GE(header->sectionSize(column), items->sizeHintForColumn(column)) << column;
}

// In every folder, not only the first, the names get their whole width up to the list's.
TEST_F(PrevFileDlgTest, TheNameColumnFitsTheLongestNameInALaterFolder)
{
    const QString later = File("later");
    ASSERT_TRUE(QDir().mkpath(later));
    WriteFileBytes((later + QStringLiteral("/evening_over_the_old_harbour_from_the_lighthouse_bracket_"
                                           "of_seven_frames_merged_and_tone_mapped_final.jpg"))
                       .toStdString(),
                   {'x'});
    CPrevFileDlg dialog(true, QString(), QString(), 0, QStringLiteral("All Files|*.*||"), nullptr);
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    const QAbstractItemView* items = view;
    QHeaderView* header = view->header();
    dialog.setDirectory(QString::fromStdString(dir.Path()));
    dialog.show();
    // Waits for at least `rows` rows, then turns the loop ten more times so that column resizing
    // queued after the rows arrive has run.
    const auto waitForRows = [&](int rows) {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && view->model()->rowCount(view->rootIndex()) < rows)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    waitForRows(6);
    dialog.setDirectory(later);
    // The later folder holds only the one long-named file.
    waitForRows(1);
    ASSERT_EQ(1, view->model()->rowCount(view->rootIndex()));
    // A name wider than the viewport cannot be shown whole, so the column only has to reach the
    // smaller of the two widths.
    const int wanted = std::min(items->sizeHintForColumn(0), view->viewport()->width());
    EXPECT_GE(header->sectionSize(0), wanted);
}

// The list of types shows each description as the program words it; the dialog still lists
// only the files its patterns match.
TEST_F(PrevFileDlgTest, TypeLabelsAreTheDescriptionsAlone)
{
    // Descriptions that already carry patterns in parentheses must appear as given, not
    // reformatted.
    CPrevFileDlg dialog(true, {}, {}, 0,
                        QStringLiteral("JPEG Files (*.JPG)|*.jpg;*.jpeg|Radiance HDR File|*.HDR|All files (*.*)|*.*||"));
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    EXPECT_EQ(shown, (QStringList{"JPEG Files (*.JPG)", "Radiance HDR File", "All files (*.*)"}));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The model filters by the first entry's patterns as written after its pipe, not by the
    // "*.JPG" in its label.
    EXPECT_EQ(model->nameFilters(), (QStringList{"*.jpg", "*.jpeg"}));
}

// The Type column names the program's own files as the program does, not by the system's
// guess from their contents (a Radiance header reads as subtitles there).
TEST_F(PrevFileDlgTest, TheTypeColumnNamesTheProgramsOwnFiles)
{
    CPrevFileDlg dialog(true, {}, {}, 0, QStringLiteral("All Files|*.*|Radiance HDR File|*.HDR||"));
    dialog.setDirectory(QString::fromStdString(dir.Path()));
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // Polls the model's type text, which can stay empty until the entry has been fetched; if it is
    // still empty after 30 seconds, the expectation fails.
    const auto typeOf = [&](const char* name) {
        const QDeadlineTimer deadline(30000);
        QString type;
        while (type.isEmpty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            type = model->type(model->index(File(name)));
        }

        return type.toStdString();
    };
    EXPECT_EQ(typeOf("scene.hdr"), "Radiance HDR File");
    EXPECT_EQ(typeOf("packed.krv"), "KORVA Compressed File");
    // Other files keep whatever type the system gives; only a non-empty name is required.
    EXPECT_NE(typeOf("photo.jpg"), "");
}
