/*
 * Drives the skinned message box through modal runs and checks what it shows and how it answers.
 * Each test builds a CSkinMessageBox and hands it to RunModal with a callback. The callback
 * inspects the open box and then ends it with EndDialog, a click or a key, and the test compares
 * RunModal's return value with the expected button id. The fixture installs a beep handler that
 * appends each beep type to beeps, and TearDown puts the previous handler back, so beeps holds
 * only the current test's sounds. The last test sends AfxMessageBox through the installed skinned
 * handler and clears that handler afterwards.
 */
#include "platform/base/MessageBox.h"
#include "platform/qt/MessageBeep.h"
#include "platform/qt/StaticText.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"
#include "ui/SkinMessageBox.h"
#include "ui/SkinMessageBoxHandler.h"

#include "UiTestSupport.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// static_cast does no check, so this assumes the item with this id exists and is a QLabel.
QString LabelText(CSkinMessageBox& box, int id) { return static_cast<QLabel*>(box.GetDlgItem(id))->text(); }

// qobject_cast gives nullptr when the control found is not a CSkinButton, and callers assert
// against that.
CSkinButton* ButtonWithId(CSkinMessageBox& box, int id) { return qobject_cast<CSkinButton*>(box.FindSkinControl(id)); }

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        // The previous handler is kept for TearDown. The lambda captures this, so it must not be
        // left installed past the fixture's lifetime.
        m_previousBeep = SetMessageBeepHandler([this](unsigned type) { beeps.push_back(type); });
    }
    void TearDown() override { SetMessageBeepHandler(m_previousBeep); }
    std::vector<unsigned> beeps;

private:
    MessageBeepHandler m_previousBeep;
};
}  // namespace

TEST_F(MessageBoxTest, TextSplitsIntoHeadingAndBody)
{
    struct Case {
        QString text, heading, body;
    };
    // This is the expected heading whenever the text supplies none, and the expected window title
    // in every case.
    const QString app = QStringLiteral("Halvora HDR");
    // A first line becomes the heading and the rest the body. Text without a newline, or starting
    // with one, keeps the application name as heading and the whole text as body. Only the first
    // newline splits, and an ampersand stays a literal character in the heading.
    const Case cases[] = {
        {QStringLiteral("Cannot open file\nThe file is damaged."), QStringLiteral("Cannot open file"),
         QStringLiteral("The file is damaged.")},
        {QStringLiteral("No newline at all"), app, QStringLiteral("No newline at all")},
        {QStringLiteral("\nLeading newline"), app, QStringLiteral("\nLeading newline")},
        {QStringLiteral("Head\nLine one\nLine two"), QStringLiteral("Head"), QStringLiteral("Line one\nLine two")},
        {QStringLiteral("Tom & Jerry.hdr\nSaved."), QStringLiteral("Tom & Jerry.hdr"), QStringLiteral("Saved.")},
    };
    for (const Case& c : cases) {
        CSkinMessageBox box(nullptr, c.text, QString(), MB_OK, 0);
        QString heading, body;
        // The labels are read while the box is open; EndDialog(IDOK) ends the modal run so
        // RunModal can return.
        RunModal(box, [&](CSkinMessageBox& b) {
            heading = LabelText(b, IDC_MSGBOX_HEADING);
            body = LabelText(b, IDC_MSGBOX_BODY);
            b.EndDialog(IDOK);
        });
        // Streaming the input text names the failing case in the test output.
        EXPECT_EQ(heading, c.heading) << c.text.toStdString();
        EXPECT_EQ(body, c.body) << c.text.toStdString();
        EXPECT_EQ(box.windowTitle(), app);
    }
}

// A body the standard box cannot show whole (more lines, or a path it would shorten) takes the
// long box, which shows it whole; a short one keeps the standard box.
TEST_F(MessageBoxTest, ABodyTooLongForTheBoxTakesTheLongOneAndShowsWhole)
{
    // Five extra lines such as "\nshot_1.jpg (photograph)" make the second case's body too tall
    // for the standard box.
    QString names;
    for (int i = 1; i <= 5; ++i)
        names += QStringLiteral("\nshot_%1.jpg (photograph)").arg(i);
    const QString longPath = QStringLiteral("/home/photographer/projects/halvora-hdr/build-release/app/Halvora.pdf");
    const struct {
        QString text;
        int templateId;
    } cases[] = {
        {QStringLiteral("Overwrite?\nshot_1.jpg already exists.\nDo you want to replace it?"), IDD_MESSAGEBOX},
        {QStringLiteral("Source photograph!\nThis batch run would replace 7 files in /home/me/shoot:") + names +
             QStringLiteral("\nand 2 more.\nThey are photographs. Replacing them loses the originals. Do you want to "
                            "replace them?"),
         IDD_MESSAGEBOX_LONG},
        {QStringLiteral("No application!\nThe tutorial is here:\n") + longPath, IDD_MESSAGEBOX_LONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // TemplateFor chooses the template from the text alone, before any box is built.
        EXPECT_EQ(CSkinMessageBox::TemplateFor(c.text, QString()), c.templateId);
        CSkinMessageBox box(nullptr, c.text, QString(), MB_YESNO, 0);
        QStringList shown;
        RunModal(box, [&](CSkinMessageBox& b) {
            // If the body is not a CStaticText, shown stays empty and the comparison below fails.
            if (auto* body = qobject_cast<CStaticText*>(b.GetDlgItem(IDC_MSGBOX_BODY)))
                shown = body->ShownLines();
            b.EndDialog(IDNO);
        });
        // The body is everything after the first newline; every case here has a heading line.
        const QString body = c.text.mid(c.text.indexOf(u'\n') + 1);
        // Both sides are flattened to words, so wrap points don't matter but a dropped or
        // shortened word does. For example, the shown lines "shot_1.jpg already exists." and "Do
        // you want to replace it?" join to the same word list as the body with its newline turned
        // into a space.
        EXPECT_EQ(shown.join(u' ').split(u' '), QString(body).replace(u'\n', u' ').split(u' '));
    }
}

TEST_F(MessageBoxTest, ButtonSetsFollowTheType)
{
    struct Case {
        unsigned type;
        int rightId;
        const char* rightText;
        int leftId;  // 0: hidden
        const char* leftText;
    };
    // The right column is the rightmost button and the left one sits beside it. Abort/Retry/Ignore
    // and Yes/No/Cancel show only two buttons, and type 9 falls back to a single OK like MB_OK.
    const Case cases[] = {
        {MB_OK, IDOK, "OK", 0, nullptr},
        {MB_OKCANCEL, IDOK, "&Ok", IDCANCEL, "&Cancel"},
        {MB_ABORTRETRYIGNORE, IDIGNORE, "&Ignore", IDABORT, "&Abort"},
        {MB_YESNOCANCEL, IDYES, "&Yes", IDNO, "&No"},
        {MB_YESNO | MB_ICONQUESTION, IDYES, "&Yes", IDNO, "&No"},
        {MB_RETRYCANCEL, IDRETRY, "&Retry", IDCANCEL, "&Cancel"},
        {9, IDOK, "OK", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CSkinMessageBox box(nullptr, QStringLiteral("Question\nBody"), QString(), c.type, 0);
        const int result = RunModal(box, [&](CSkinMessageBox& b) {
            CSkinButton* right = ButtonWithId(b, c.rightId);
            ASSERT_NE(right, nullptr);
            EXPECT_EQ(right->text(), QString::fromUtf8(c.rightText));
            EXPECT_TRUE(right->m_bFooter);
            EXPECT_TRUE(right->isVisible());
            if (c.leftId) {
                CSkinButton* left = ButtonWithId(b, c.leftId);
                ASSERT_NE(left, nullptr);
                EXPECT_EQ(left->text(), QString::fromUtf8(c.leftText));
                EXPECT_TRUE(left->isVisible());
                // The left button must lie to the left of the right one on screen.
                EXPECT_LT(left->x(), right->x());
                // Two buttons at most: Yes/No/Cancel has no Cancel button of its own.
                int visible = 0;
                for (CSkinButton* button : b.findChildren<CSkinButton*>())
                    visible += button->isVisible() ? 1 : 0;
                EXPECT_EQ(visible, 2);
                // Clicking the left button in two-button sets, and the right one otherwise, makes
                // RunModal return the id checked after the run.
                QTest::mouseClick(left, Qt::LeftButton);
            } else {
                // For single-button types, the Cancel control is expected to exist but be hidden;
                // this line dereferences it without a null check.
                EXPECT_FALSE(b.GetSkinControl(IDCANCEL)->isVisible());
                QTest::mouseClick(right, Qt::LeftButton);
            }
        });
        EXPECT_EQ(result, c.leftId ? c.leftId : c.rightId);
    }
}

TEST_F(MessageBoxTest, EscapeAndTheCloseBoxGiveCancelWhateverTheButtons)
{
    CSkinMessageBox escaped(nullptr, QStringLiteral("Sure?\nReally?"), QString(), MB_YESNO, 0);
    // Escape answers IDCANCEL even though MB_YESNO shows no Cancel button.
    EXPECT_EQ(RunModal(escaped, [](CSkinMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }), IDCANCEL);
    CSkinMessageBox closed(nullptr, QStringLiteral("Sure?\nReally?"), QString(), MB_YESNO, 0);
    EXPECT_EQ(RunModal(closed,
                       [](CSkinMessageBox& b) {
                           // grab() forces a paint before m_rcClose is read, so the close-box
                           // rectangle is taken after painting.
                           b.grab();
                           const CPoint c = b.m_rcClose.CenterPoint();
                           QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(c.x, c.y));
                       }),
              IDCANCEL);
    CSkinMessageBox entered(nullptr, QStringLiteral("Sure?\nReally?"), QString(), MB_YESNO, 0);
    // Return answers the default button, which is Yes for MB_YESNO without a default flag.
    EXPECT_EQ(RunModal(entered, [](CSkinMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }), IDYES);
}

// A button's underlined letter answers without Alt, typed on whichever button has the focus;
// a letter no button has answers nothing (Escape then gives Cancel).
TEST_F(MessageBoxTest, ABareLetterAnswersTheButtonThatHasIt)
{
    struct Case {
        unsigned type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int answer;
    };
    // Shift+N still answers No. X matches no button, and Control+N does not count as a bare
    // letter, so both fall through to the Escape below and give IDCANCEL.
    const Case cases[] = {
        {MB_YESNO, Qt::Key_N, Qt::NoModifier, IDNO},          {MB_YESNO, Qt::Key_Y, Qt::NoModifier, IDYES},
        {MB_YESNO, Qt::Key_N, Qt::ShiftModifier, IDNO},       {MB_RETRYCANCEL, Qt::Key_R, Qt::NoModifier, IDRETRY},
        {MB_OKCANCEL, Qt::Key_O, Qt::NoModifier, IDOK},       {MB_YESNO, Qt::Key_X, Qt::NoModifier, IDCANCEL},
        {MB_YESNO, Qt::Key_N, Qt::ControlModifier, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        CSkinMessageBox box(nullptr, QStringLiteral("Sure?\nReally?"), QString(), c.type, 0);
        EXPECT_EQ(RunModal(box,
                           [&](CSkinMessageBox& b) {
                               // The key goes to the first visible button in findChildren order,
                               // to show the letter works from a button that has focus rather than
                               // only from the box.
                               CSkinButton* onButton = nullptr;
                               for (CSkinButton* button : b.findChildren<CSkinButton*>())
                                   if (!onButton && button->isVisible())
                                       onButton = button;
                               ASSERT_NE(onButton, nullptr);
                               QTest::keyClick(onButton, c.key, c.modifiers);
                               // If the letter answered, the box is already hidden; otherwise
                               // Escape ends the run so RunModal returns instead of waiting.
                               if (b.isVisible())
                                   QTest::keyClick(&b, Qt::Key_Escape);
                           }),
                  c.answer);
    }
}

// Enter answers the default button: Yes unless the question makes No its default.
TEST_F(MessageBoxTest, EnterAnswersTheDefaultButton)
{
    struct Case {
        unsigned type;
        int answer;
    };
    // MB_DEFBUTTON2 makes the second button the default: No for the Yes/No sets, Cancel for
    // OK/Cancel.
    const Case cases[] = {
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CSkinMessageBox box(nullptr, QStringLiteral("a.jpg already exists.\nDo you want to replace it?"), QString(),
                            c.type, 0);
        EXPECT_EQ(RunModal(box,
                           [](CSkinMessageBox& b) {
                               // Return goes to the focused widget when it is inside the box, else
                               // to the box itself, so the check holds whichever control has
                               // focus.
                               QWidget* focus = QApplication::focusWidget();
                               QTest::keyClick(focus && b.isAncestorOf(focus) ? focus : &b, Qt::Key_Return);
                           }),
                  c.answer);
    }
}

TEST_F(MessageBoxTest, BeepsWithTheIconBits)
{
    CSkinMessageBox box(nullptr, QStringLiteral("Question?"), QString(), MB_ICONQUESTION | MB_YESNO, 0);
    RunModal(box, [](CSkinMessageBox& b) { b.EndDialog(IDNO); });
    // Only the icon bits reach the beep handler, with MB_YESNO stripped, and one box gives exactly
    // one beep.
    EXPECT_EQ(beeps, (std::vector<unsigned>{MB_ICONQUESTION}));
}

TEST_F(MessageBoxTest, TheCoresMessagesShowInTheSkinnedBox)
{
    InstallSkinMessageBoxHandler();
    QString heading;
    // AfxMessageBox blocks in its own modal loop, so the check is queued on a zero-delay timer.
    // The timer runs inside that loop and finds the box as the active modal widget.
    QTimer::singleShot(0, [&heading]() {
        auto* box = qobject_cast<CSkinMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        heading = LabelText(*box, IDC_MSGBOX_HEADING);
        QTest::mouseClick(ButtonWithId(*box, IDNO), Qt::LeftButton);
    });
    EXPECT_EQ(AfxMessageBox("Overwrite?\nThe file exists.", MB_YESNO), IDNO);
    EXPECT_EQ(heading, QStringLiteral("Overwrite?"));
    // An empty handler undoes InstallSkinMessageBoxHandler, so later tests do not get the skinned
    // box.
    SetMessageBoxHandler({});
}
