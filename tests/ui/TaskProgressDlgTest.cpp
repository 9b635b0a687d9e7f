/*
 * Tests the task progress dialog and the host that lets window-free code report to it.
 * CTaskProgressDlg stores the range before Create and applies it when the window is made; SetPos
 * updates both the percent label and the shaded bar. Cancel, Escape and the close box only raise a
 * flag that CheckCancel reports once and then clears, and the window stays open. CTaskProgressHost
 * adapts the dialog to IProgressHost, so CountWithProgress can report progress and poll for
 * cancel. Its position updates pump pending events, which lets a click queued during the work
 * reach the dialog.
 */
#include "platform/qt/StaticText.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"
#include "ui/TaskProgressDlg.h"
#include "ui/TaskProgressHost.h"

#include "UiTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {
QString PercentText(CTaskProgressDlg& dialog) { return GetWindowText(dialog.GetDlgItem(IDC_PROGRESS_PERCENT)); }

void ClickCloseBox(CSkinDialog& dialog)
{
    // The close box is painted before m_rcClose is read, so the rectangle is set from that paint.
    dialog.grab();
    const CPoint c = dialog.m_rcClose.CenterPoint();
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(c.x, c.y));
}

// A window-free operation: counts to 100 and stops when asked to.
int CountWithProgress(IProgressHost& host, const std::function<void(int)>& onStep)
{
    host.SetStatus("Counting");
    host.SetRange(0, 100);
    // Counts 0 to 100 inclusive and returns the step at which cancel was seen, or 100 after the
    // last step.
    for (int i = 0; i <= 100; ++i) {
        // onStep runs before SetPos, so anything it queues can be delivered by the same step's
        // SetPos and seen by CheckCancel at that step.
        onStep(i);
        host.SetPos(i);
        if (host.CheckCancel())
            return i;
    }
    return 100;
}
}  // namespace

TEST(TaskProgressDlgTest, PercentTextFollowsTheRange)
{
    TestApplication();
    struct Case {
        int lower, upper, pos;
        const char* text;
    };
    // Positions outside the range do not clamp to 100%: 150 on 0..100 shows 50%, and a range with
    // equal ends shows 50% for 250. A negative position shows 0%. The bar itself keeps the raw
    // position in every case.
    const Case cases[] = {
        {0, 100, 45, "45%"}, {0, 100, 100, "100%"}, {0, 100, 150, "50%"},
        {50, 150, 100, "50%"}, {20, 20, 250, "50%"}, {0, 100, -5, "0%"},
    };
    for (const Case& c : cases) {
        CTaskProgressDlg dialog(QStringLiteral("Working"));
        dialog.SetRange(c.lower, c.upper);
        ASSERT_TRUE(dialog.Create(nullptr));
        dialog.SetPos(c.pos);
        EXPECT_EQ(PercentText(dialog), QString::fromUtf8(c.text)) << c.lower << ".." << c.upper << " at " << c.pos;
        EXPECT_EQ(dialog.m_progress.GetPos(), c.pos);
    }
}

TEST(TaskProgressDlgTest, CreateAppliesStoredRangeTitleAndStartPosition)
{
    TestApplication();
    CTaskProgressDlg dialog(QStringLiteral("Loading"));
    dialog.SetRange(10, 20);
    // SetPos before the window exists returns 0, and Create starts the bar at the lower bound 10,
    // not the 15 that was asked for.
    EXPECT_EQ(dialog.SetPos(15), 0);
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Loading"));
    int low = 0, high = 0;
    dialog.m_progress.GetRange(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 20);
    EXPECT_EQ(dialog.m_progress.GetPos(), 10);
    EXPECT_EQ(dialog.m_progress.parentWidget(), &dialog);
    // The dialog is non-modal, so the caller's loop keeps running while it is shown.
    EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
    dialog.SetStatus(QStringLiteral("Reading a.jpg"));
    EXPECT_EQ(GetWindowText(dialog.GetDlgItem(IDC_PROGRESS_STATUS)), QStringLiteral("Reading a.jpg"));
}

TEST(TaskProgressDlgTest, CancelEscapeAndCloseBoxAskOnceAndKeepTheWindow)
{
    TestApplication();
    CTaskProgressDlg dialog(QStringLiteral("Working"));
    dialog.Create(nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> requests = {
        {"Cancel", [&] { QTest::mouseClick(dialog.GetSkinControl(IDCANCEL), Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"close box", [&] { ClickCloseBox(dialog); }},
    };
    // Each request leaves the window shown. CheckCancel then returns true once and false
    // afterwards, so reading the flag clears it.
    for (const auto& [name, request] : requests) {
        EXPECT_FALSE(dialog.CheckCancel()) << name;
        request();
        EXPECT_TRUE(dialog.isVisible()) << name;
        EXPECT_TRUE(dialog.CheckCancel()) << name;
        EXPECT_FALSE(dialog.CheckCancel()) << name;
    }
}

TEST(TaskProgressDlgTest, OwnerIsDisabledWhileShownAndOnlyReenabledIfItWasEnabled)
{
    TestApplication();
    QWidget owner;
    owner.show();
    {
        CTaskProgressDlg dialog(QStringLiteral("Working"));
        ASSERT_TRUE(dialog.Create(&owner));
        // Only the owner is disabled; the dialog and its Cancel button stay usable.
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_TRUE(dialog.GetSkinControl(IDCANCEL)->isEnabled());
    }
    EXPECT_TRUE(owner.isEnabled()) << "going out of scope gives the owner back";

    // An owner that was already disabled is not recorded as disabled by the dialog, so destroying
    // the dialog leaves it disabled.
    owner.setEnabled(false);
    {
        CTaskProgressDlg dialog(QStringLiteral("Working"));
        dialog.Create(&owner);
        EXPECT_FALSE(dialog.m_bOwnerDisabled);
        dialog.DestroyWindow();
    }
    EXPECT_FALSE(owner.isEnabled());
}

TEST(TaskProgressDlgTest, ALongOperationPumpsAndStopsOnCancel)
{
    TestApplication();
    QWidget owner;
    owner.show();
    CTaskProgressDlg dialog(QStringLiteral("Merging"));
    dialog.Create(&owner);
    CTaskProgressHost host(dialog);
    auto* cancel = static_cast<CSkinButton*>(dialog.GetSkinControl(IDCANCEL));
    int pumpedAt = -1;
    // Records the bar position at the moment the click is actually delivered.
    QObject::connect(cancel, &QAbstractButton::clicked, [&pumpedAt, &dialog]() {
        pumpedAt = dialog.m_progress.GetPos();
    });
    // The user's click arrives as an event while the operation runs; only pumping delivers it.
    const int stoppedAt = CountWithProgress(host, [cancel](int step) {
        // A queued call only posts the click; nothing runs it until the operation pumps events.
        if (step == 30)
            QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
    });
    // 29 shows that SetPos(30) delivers queued events before it moves the bar, and CheckCancel
    // then stops the count at 30.
    EXPECT_EQ(pumpedAt, 29) << "delivered by the next position update";
    EXPECT_EQ(stoppedAt, 30);
    EXPECT_EQ(PercentText(dialog), QStringLiteral("30%"));
    EXPECT_EQ(GetWindowText(dialog.GetDlgItem(IDC_PROGRESS_STATUS)), QStringLiteral("Counting"));
}

TEST(TaskProgressDlgTest, ALongOperationStopsOnTheCloseBox)
{
    TestApplication();
    CTaskProgressDlg dialog(QStringLiteral("Merging"));
    dialog.Create(nullptr);
    CTaskProgressHost host(dialog);
    const int stoppedAt = CountWithProgress(host, [&dialog](int step) {
        if (step == 60)
            QTimer::singleShot(0, &dialog, [&dialog]() { ClickCloseBox(dialog); });
    });
    EXPECT_EQ(stoppedAt, 60);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ShadedProgressCtrlTest, PaintsAPaleBevelledBarUpToThePosition)
{
    TestApplication();
    CShadedProgressCtrl bar;
    bar.resize(200, 21);
    bar.SetRange(0, 100);
    bar.SetPos(50);
    const QImage image = bar.grab().toImage();
    auto at = [&image](int x, int y) { return ColorRefFromColor(image.pixelColor(x, y)); };
    // At position 50 of 0..100 the fill ends near x = 100 on the 200-pixel bar. The edge column
    // there uses m_crMidShadow and the next column m_crShadow.
    EXPECT_EQ(at(50, 10), bar.m_crLight3);
    EXPECT_EQ(at(100, 10), bar.m_crMidShadow);
    EXPECT_EQ(at(101, 10), bar.m_crShadow);
    EXPECT_EQ(at(150, 10), RGB(132, 137, 150));
    EXPECT_EQ(at(150, 0), RGB(0, 0, 0));
    EXPECT_EQ(at(0, 10), bar.m_crBase);
    EXPECT_EQ(at(50, 20), bar.m_crDark2);
    EXPECT_EQ(at(50, 2), bar.m_crLight1);
    // At position 0 nothing is filled, so column 1 shows the colour of the empty part.
    bar.SetPos(0);
    EXPECT_EQ(ColorRefFromColor(bar.grab().toImage().pixelColor(1, 10)), RGB(132, 137, 150));
}

// The status line of "Loading LDR files" names each picture: a path too long for the line keeps
// its file name, and the whole path stays the window's text.
TEST(TaskProgressDlgTest, ALongPathInTheStatusKeepsItsFileName)
{
    TestApplication();
    CTaskProgressDlg progress(QStringLiteral("Loading LDR files"));
    ASSERT_TRUE(progress.Create(nullptr));
    const QString path = QStringLiteral("/home/photographer/Pictures/2026/summer holiday/day three/the harbour at "
                                        "dusk/brackets/desk_ev-2.jpg");
    progress.SetStatus(path);
    auto* status = qobject_cast<CStaticText*>(progress.GetDlgItem(IDC_PROGRESS_STATUS));
    ASSERT_NE(status, nullptr);
    // The window text keeps the full path, while the one shown line is shortened in the middle.
    EXPECT_EQ(GetWindowText(status), path);
    const QStringList shown = status->ShownLines();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("/home/"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("/desk_ev-2.jpg"))) << shown[0].toStdString();
    // The shortened line must fit the label's content width.
    EXPECT_LE(status->fontMetrics().horizontalAdvance(shown[0]), status->contentsRect().width());
    progress.DestroyWindow();
}
