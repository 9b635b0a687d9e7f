/*
 * Tests a dialog layer that builds Qt widgets from a table of control rows given in dialog units.
 * One fixed eight-row template feeds a CDialog subclass that records every command, cancel, scroll
 * and timer callback in public members, so each test drives the real widgets with QTest and then
 * reads those records. Every test calls TestApplication() before making widgets, and modal runs
 * queue their action on a zero-delay timer so it fires inside DoModal's loop.
 */
#include "platform/qt/ControlProperties.h"
#include "platform/qt/Dialog.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"

#include "QtTestApp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Row 1006 uses WS_CHILD without WS_VISIBLE, which is why it is expected to be hidden.
constexpr unsigned kChild = WS_CHILD | WS_VISIBLE;

// Positions are in dialog units; the expected pixels match x scaled by 6/4 and y by 13/8, so OK at
// (10, 60, 50, 14) lands at (15, 98, 75, 23), since 60*13/8 = 97.5 rounds to 98.
const DialogControlRow kRows[] = {
    {IDOK, ControlKind::Button, "OK", 10, 60, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 70, 60, 50, 14, kChild | WS_TABSTOP, 0},
    {1001, ControlKind::Button, "A", 10, 10, 40, 10, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0},
    {1002, ControlKind::Button, "B", 10, 22, 40, 10, kChild | BS_AUTORADIOBUTTON, 0},
    {1003, ControlKind::Button, "C", 10, 34, 40, 10, kChild | BS_AUTORADIOBUTTON, 0},
    {1004, ControlKind::Edit, "12", 60, 10, 40, 12, kChild | WS_GROUP | WS_TABSTOP, WS_EX_CLIENTEDGE},
    {1005, ControlKind::Static, "&Save && close", 60, 30, 60, 8, kChild | SS_LEFT, 0},
    {1006, ControlKind::Static, "hidden", 60, 40, 60, 8, WS_CHILD | SS_LEFT, 0},
};
// The 130 by 80 dialog units here become the 195 by 130 pixel size checked below.
const DialogTemplate kTemplate = {500, 130, 80, WS_POPUP | WS_CAPTION, "Test", kRows};

// OnCommand and OnCancel record and then call the base, so its handling still runs; OnHScroll and
// OnTimer only record.
class RecordingDialog : public CDialog {
public:
    RecordingDialog() : CDialog(&kTemplate) {}
    std::vector<int> commands;
    std::vector<std::pair<int, unsigned>> scrolls;
    std::vector<int> timers;
    int cancels = 0;
    using CDialog::KillTimer;

protected:
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return CDialog::OnCommand(id);
    }
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
    void OnHScroll(int code, unsigned pos, QWidget*) override { scrolls.emplace_back(code, pos); }
    void OnTimer(int id) override { timers.push_back(id); }
};

// Runs DoModal and does action once the modal loop is running.
template <typename Action>
int RunModal(CDialog& dialog, Action action)
{
    // The timer is queued before DoModal starts, so action runs inside the modal loop.
    QTimer::singleShot(0, &dialog, [&dialog, action]() { action(dialog); });
    return dialog.DoModal();
}
}  // namespace

TEST(MulDivTest, RoundsHalvesAwayFromZero)
{
    struct Case {
        int n, num, den, expected;
    };
    // Halves round away from zero: 217*6/4 = 325.5 gives 326, -3/2 gives -2 and 5/2 gives 3; a
    // zero denominator yields -1, and (1<<30)*6 overflows 32 bits yet must still give 1610612736.
    for (const Case& c : {Case{217, 6, 4, 326}, Case{101, 13, 8, 164}, Case{14, 13, 8, 23}, Case{-3, 1, 2, -2},
                          Case{5, 1, 2, 3}, Case{7, 3, 0, -1}, Case{1 << 30, 6, 4, 1610612736}})
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.expected) << c.n << "*" << c.num << "/" << c.den;
    EXPECT_EQ(DluToPixelsX(50), 75);
    EXPECT_EQ(DluToPixelsY(14), 23);
}

TEST(DialogTest, BuildsTheTemplateInPixelsAndOrder)
{
    TestApplication();
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(dialog.size(), QSize(195, 130));
    QWidget* ok = dialog.GetDlgItem(IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->geometry(), QRect(15, 98, 75, 23));
    EXPECT_TRUE(qobject_cast<QPushButton*>(ok));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog.GetDlgItem(1002)));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dialog.GetDlgItem(1004)));
    // The label drops the mnemonic marker and shows && as &, while GetWindowText returns the
    // template string unchanged.
    EXPECT_EQ(qobject_cast<QLabel*>(dialog.GetDlgItem(1005))->text(), QStringLiteral("Save & close"));
    EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1005)), QStringLiteral("&Save && close"));
    EXPECT_TRUE(dialog.GetDlgItem(1006)->isHidden());
    EXPECT_EQ(dialog.GetDlgItem(4711), nullptr);
    const std::vector<QWidget*> items = dialog.DialogItems();
    // DialogItems lists every row, in template order.
    ASSERT_EQ(items.size(), std::size(kRows));
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(GetDlgCtrlID(items[i]), kRows[i].id);
    // Once the window is destroyed, lookups return null.
    dialog.DestroyWindow();
    EXPECT_FALSE(dialog.IsWindowCreated());
    EXPECT_EQ(dialog.GetDlgItem(IDOK), nullptr);
}

TEST(DialogTest, GroupWalkWrapsInsideTheGroup)
{
    TestApplication();
    RecordingDialog dialog;
    dialog.Create(nullptr);
    QWidget* a = dialog.GetDlgItem(1001);
    QWidget* b = dialog.GetDlgItem(1002);
    QWidget* c = dialog.GetDlgItem(1003);
    // WS_GROUP on 1001 and on 1004 bounds the group to 1001–1003, so the walk wraps: forward from
    // C to A, backward from A to C.
    EXPECT_EQ(dialog.GetNextDlgGroupItem(a, false), b);
    EXPECT_EQ(dialog.GetNextDlgGroupItem(c, false), a);
    EXPECT_EQ(dialog.GetNextDlgGroupItem(a, true), c);
    EXPECT_EQ(dialog.GetNextDlgGroupItem(b, true), a);
}

TEST(DialogTest, DoModalReturnsTheEndingId)
{
    TestApplication();
    struct Case {
        const char* name;
        std::function<void(CDialog&)> action;
        int expected;
    };
    // Return gives IDOK because OK carries BS_DEFPUSHBUTTON; EndDialog's own code comes back
    // unchanged.
    const Case cases[] = {
        {"Escape", [](CDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        {"close box of the system", [](CDialog& d) { d.close(); }, IDCANCEL},
        {"OK button", [](CDialog& d) { QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton); }, IDOK},
        {"Enter clicks the default button", [](CDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, IDOK},
        {"EndDialog", [](CDialog& d) { d.EndDialog(7); }, 7},
    };
    for (const Case& c : cases) {
        RecordingDialog dialog;
        EXPECT_EQ(RunModal(dialog, c.action), c.expected) << c.name;
        // Every way of ending must also destroy the window.
        EXPECT_FALSE(dialog.IsWindowCreated()) << c.name;
    }
}

TEST(DialogTest, ClicksArriveAsCommandsWithTheCurrentId)
{
    TestApplication();
    RecordingDialog dialog;
    dialog.Create(nullptr);
    QWidget* radio = dialog.GetDlgItem(1002);
    // The id is changed after creation, so the command must carry 2002, not the template's 1002.
    SetDlgCtrlID(radio, 2002);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(dialog.commands.empty());
    EXPECT_EQ(dialog.commands.back(), 2002);
}

TEST(DialogTest, PostedHScrollReachesTheParentWithSixteenBits)
{
    TestApplication();
    RecordingDialog dialog;
    dialog.Create(nullptr);
    QWidget* sender = dialog.GetDlgItem(1004);
    std::vector<std::tuple<int, int, QWidget*>> mirrored;
    QObject::connect(&dialog, &CDialog::HScrolled,
                     [&](int code, int value, QWidget* from) { mirrored.emplace_back(code, value, from); });
    // Only the low 16 bits arrive: 70000 & 0xFFFF = 4464, and -40 becomes 0xFFD8 = 65496.
    PostHScroll(sender, SB_THUMBTRACK, 70000);
    PostHScroll(sender, SB_ENDSCROLL, -40);
    EXPECT_TRUE(dialog.scrolls.empty()) << "notifications are posted, not sent";
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog.scrolls.size(), 2u);
    EXPECT_EQ(dialog.scrolls[0], std::make_pair(int(SB_THUMBTRACK), 70000u & 0xFFFFu));
    EXPECT_EQ(dialog.scrolls[1], std::make_pair(int(SB_ENDSCROLL), 0xFFD8u));
    ASSERT_EQ(mirrored.size(), 2u);
    // The signal names the posting control, not the dialog.
    EXPECT_EQ(std::get<2>(mirrored[0]), sender);
}

TEST(DialogTest, TimersRepeatUntilKilled)
{
    TestApplication();
    RecordingDialog dialog;
    dialog.Create(nullptr);
    // Two or more fires within the wait show that the timer repeats.
    dialog.SetTimer(3, 5);
    EXPECT_TRUE(dialog.IsTimerRunning(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.timers.size() >= 2; }, 2000));
    dialog.KillTimer(3);
    EXPECT_FALSE(dialog.IsTimerRunning(3));
    const std::size_t fired = dialog.timers.size();
    // A later timer of ten periods: a timer still running would have fired before it.
    bool later = false;
    QTimer::singleShot(50, [&later] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&later] { return later; }, 20000));
    EXPECT_EQ(dialog.timers.size(), fired);
    // Callbacks carry the id given to SetTimer.
    EXPECT_EQ(dialog.timers.front(), 3);
}
