/*
 * Tests the Resize and Sharpen commands of the document end to end, through the modal dialogs they
 * open. Each test writes a small HDR file, loads it into a plain CTonalithDoc and keeps its pixels
 * as m_before. RunCommand then runs a command and acts on its dialog from inside the dialog's own
 * modal loop. The checks cover the picture, the display bitmap, the modified flag and the settings
 * written to the profile.
 */
#include "AppTestSupport.h"
#include "app/TonalithDoc.h"
#include "create/dialog/ResizeHdrDlg.h"
#include "create/dialog/SharpenHdrDlg.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "res/Resource.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
class EditCommandsTest : public AppTestBase {
protected:
    // The third argument of WriteTestHdr is passed through as given; m_before is the reference
    // that later tests compare the edited or untouched picture against.
    void Load(int width, int height)
    {
        WriteTestHdr(m_dir.File("edit.hdr"), width, height, 3);
        ASSERT_TRUE(m_doc.LoadHdrDocument(QString::fromStdString(m_dir.File("edit.hdr"))));
        m_before = PixelsOf(m_doc.m_hdr);
    }

    // Runs the command; act gets the modal dialog it opens.
    template <typename Dialog>
    void RunCommand(int id, const std::function<void(Dialog&)>& act)
    {
        // Set only inside the timer callback, so it proves the command really opened a modal
        // dialog of the expected type.
        bool seen = false;
        // A zero-delay timer fires only once an event loop runs, which here is the modal loop
        // started by OnCommand below, so act runs while the dialog is up and must be what ends it.
        QTimer::singleShot(0, [&]() {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // An ASSERT inside a lambda only leaves the lambda; seen then stays false and the
            // EXPECT after OnCommand reports it.
            ASSERT_NE(dialog, nullptr);
            seen = true;
            act(*dialog);
        });
        // True is expected even when the dialog is cancelled, so the command counts as handled
        // either way.
        EXPECT_TRUE(m_doc.OnCommand(id));
        EXPECT_TRUE(seen);
    }

    CTonalithDoc m_doc;
    std::vector<std::uint8_t> m_before;
};
}  // namespace

TEST_F(EditCommandsTest, ResizeAndSharpenNeedAPicture)
{
    EXPECT_EQ(m_doc.IsCommandEnabled(ID_RESIZE_HDR), false);
    EXPECT_EQ(m_doc.IsCommandEnabled(ID_SHARPEN_HDR), false);
    Load(40, 30);
    EXPECT_EQ(m_doc.IsCommandEnabled(ID_RESIZE_HDR), true);
    EXPECT_EQ(m_doc.IsCommandEnabled(ID_SHARPEN_HDR), true);
}

TEST_F(EditCommandsTest, ResizeTakesTheDialogsSizeAndMarksTheDocumentModified)
{
    Load(40, 30);
    // Only the width is typed: 40 x 30 becomes 20 x 15, the height following the picture's
    // proportions.
    RunCommand<CResizeHdrDlg>(ID_RESIZE_HDR, [](CResizeHdrDlg& dialog) {
        auto* width = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_RESIZE_WIDTH));
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("20"));
        QTest::keyClick(width, Qt::Key_Return);
    });
    EXPECT_EQ(m_doc.m_hdr.GetWidth(), 20);
    EXPECT_EQ(m_doc.m_hdr.GetHeight(), 15);
    EXPECT_EQ(m_doc.m_displayDib.GetWidth(), 20);
    EXPECT_TRUE(m_doc.IsModified());

    // Saved and opened again it keeps its new width.
    ASSERT_TRUE(m_doc.SaveHdrDocument(QString::fromStdString(m_dir.File("resized.hdr"))));
    CHdrImage reopened;
    // ReadRadiance is expected to return 0 on success, reading the saved file independently of the
    // document.
    ASSERT_EQ(reopened.ReadRadiance(m_dir.File("resized.hdr")), 0);
    EXPECT_EQ(reopened.GetWidth(), 20);
}

TEST_F(EditCommandsTest, CancelledDialogsLeaveTheDocumentAlone)
{
    Load(40, 30);
    // Both dialogs are closed with Cancel in turn; neither may touch the pixels or set the
    // modified flag.
    RunCommand<CResizeHdrDlg>(ID_RESIZE_HDR, [](CResizeHdrDlg& dialog) { dialog.EndDialog(IDCANCEL); });
    RunCommand<CSharpenHdrDlg>(ID_SHARPEN_HDR, [](CSharpenHdrDlg& dialog) { dialog.EndDialog(IDCANCEL); });
    EXPECT_EQ(PixelsOf(m_doc.m_hdr), m_before);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(EditCommandsTest, SharpenChangesThePictureAndKeepsTheSettingsForNextTime)
{
    Load(40, 30);
    RunCommand<CSharpenHdrDlg>(ID_SHARPEN_HDR, [](CSharpenHdrDlg& dialog) {
        auto* amount = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_SHARPEN_AMOUNT_EDIT));
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("60"));
        QTest::keyClick(amount, Qt::Key_Return);
    });
    EXPECT_NE(PixelsOf(m_doc.m_hdr), m_before);
    EXPECT_TRUE(m_doc.IsModified());
    // The typed amount is stored in the profile, while the radius keeps the value 15 that the
    // dialog started with.
    EXPECT_EQ(CProfile::GetProfileInt(ProfileKeys::kEff, ProfileKeys::kSharpAmount, -1), 60);
    EXPECT_EQ(CProfile::GetProfileInt(ProfileKeys::kEff, ProfileKeys::kSharpRadius, -1), 15);
}
