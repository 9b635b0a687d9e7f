// What the user does while long work pumps: it waits for the end and then acts in order, on
// windows still open; drops are refused; the work's own window keeps its input.

#include "QtTestApp.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/LongWorkHeldInput.h"
#include "platform/qt/PostedCommand.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QDialog>
#include <QTimer>
#include <QMimeData>
#include <QWheelEvent>
#include <QPushButton>
#include <QWindow>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {
class LongWorkTest : public ::testing::Test {
protected:
    LongWorkTest()
    {
        m_window.resize(200, 100);
        m_button.setGeometry(10, 10, 80, 30);
        QObject::connect(&m_button, &QPushButton::clicked, [this] { m_log += "click;"; });
        m_window.show();
    }
    // Runs work that pumps once with during() delivered at that pump.
    void Work(const std::function<void()>& during, QWidget* ownWindow = nullptr)
    {
        const CLongWork work(ownWindow);
        CLongWork::SetPumpHookForTests([&](int) { during(); });
        CLongWork::PumpMessages();
        CLongWork::SetPumpHookForTests({});
        m_log += "end;";
    }

    bool m_appReady = (TestApplication(), true);
    QWidget m_window;
    QPushButton m_button{&m_window};
    std::string m_log;
};
}  // namespace

TEST_F(LongWorkTest, ClicksAndPostedCommandsWaitForTheEndAndKeepTheirOrder)
{
    Work([this] {
        QTest::mouseClick(&m_button, Qt::LeftButton);
        PostCommand(&m_window, [this] { m_log += "command;"; });
    });
    EXPECT_EQ(m_log, "end;");
    QCoreApplication::processEvents();
    EXPECT_EQ(m_log, "end;click;command;");
}

TEST_F(LongWorkTest, AClosedWindowGetsNothingThatWaitedAfterTheClose)
{
    Work([this] {
        QCloseEvent close;  // from the window manager, as Qt hands it on
        QCoreApplication::sendEvent(m_window.windowHandle(), &close);
        QTest::mouseClick(&m_button, Qt::LeftButton);
    });
    EXPECT_TRUE(m_window.isVisible());  // the close waited for the work
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(m_log, "end;");
}

TEST_F(LongWorkTest, ADropIsRefusedAndNeverArrivesLater)
{
    m_window.setAcceptDrops(true);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/other.hdr"))});
    bool accepted = true;
    Work([&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        enter.acceptProposedAction();
        QCoreApplication::sendEvent(&m_window, &enter);
        accepted = enter.isAccepted();
    });
    EXPECT_FALSE(accepted);
}

TEST_F(LongWorkTest, TheWorksOwnWindowAndWindowsOpenedDuringItTakeInputAtOnce)
{
    QWidget progress;
    QPushButton cancel(&progress);
    progress.show();
    QObject::connect(&cancel, &QPushButton::clicked, [this] { m_log += "cancel;"; });
    Work([&] { QTest::mouseClick(&cancel, Qt::LeftButton); }, &progress);
    EXPECT_EQ(m_log, "cancel;end;");
}

TEST_F(LongWorkTest, ANotificationToAWindowClosedBeforeItArrivesIsDropped)
{
    int received = 0;
    struct Receiver : QWidget {
        int* count;
        bool event(QEvent* e) override
        {
            if (e->type() == CHScrollEvent::EventType())
                ++*count;
            return QWidget::event(e);
        }
    } receiver;
    receiver.count = &received;
    receiver.show();
    QWidget sender(&receiver);
    Work([&] {
        PostHScroll(&sender, 8, 1);
        QCoreApplication::processEvents();
        receiver.hide();  // as a dialog the work itself ends
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
}

TEST_F(LongWorkTest, APumpOutsideLongWorkDeliversNothing)
{
    PostCommand(&m_window, [this] { m_log += "command;"; });
    CLongWork::PumpMessages();
    EXPECT_EQ(m_log, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(m_log, "command;");
}

namespace {
// Counts what reaches it, and sums the wheel's turns.
struct Recorder : QWidget {
    int wheels = 0;
    int angle = 0;
    std::vector<std::pair<int, unsigned>> reports;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Wheel) {
            ++wheels;
            angle += static_cast<QWheelEvent*>(e)->angleDelta().y();
        }
        if (e->type() == CHScrollEvent::EventType()) {
            const auto* report = static_cast<CHScrollEvent*>(e);
            reports.emplace_back(report->Code(), report->Value());
        }
        return QWidget::event(e);
    }
};

void TurnWheel(QWidget& target, int delta)
{
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&target, &wheel);
}
}  // namespace

TEST_F(LongWorkTest, WheelTurnsHeldInARowArriveAsOneTurnOfTheirSum)
{
    Recorder target;
    target.show();
    Work([&] {
        for (int i = 0; i < 1000; ++i)
            TurnWheel(target, i % 4 == 3 ? -120 : 120);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(target.wheels, 1);
    EXPECT_EQ(target.angle, 500 * 120);
}

TEST_F(LongWorkTest, ANewerPositionOfAControlReplacesTheOneWaitingOtherNotificationsAllArrive)
{
    Recorder parent;
    parent.show();
    QWidget slider(&parent);
    QWidget other(&parent);
    Work([&] {
        for (int pos = 1; pos <= 5; ++pos) {
            PostPositionHScroll(&slider, 1, pos);  // a key's step
            PostPositionHScroll(&slider, 8, pos);  // its release: a render each
            PostHScroll(&other, 8, pos);
        }
        QCoreApplication::processEvents();
    });
    QCoreApplication::processEvents();
    // The slider's last step and release, each where it came; the other control's every one.
    const std::vector<std::pair<int, unsigned>> expected = {{8, 1}, {8, 2}, {8, 3}, {8, 4}, {1, 5}, {8, 5}, {8, 5}};
    EXPECT_EQ(parent.reports, expected);
}

namespace {
void PressKey(QWidget& target, Qt::Key key = Qt::Key_A, const QString& text = QStringLiteral("a"))
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&target, &press);
}
}  // namespace

// Past the bound, keys and the program's notifications are dropped and the user told, while a
// shortcut, a click and a close made after the flood still act, each only once.
TEST_F(LongWorkTest, PastTheBoundOnlyTheLastShortcutTheLastClickAndClosesAreKept)
{
    QAction action(&m_window);
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QObject::connect(&action, &QAction::triggered, [this] { m_log += "shortcut;"; });
    int told = 0;
    CLongWork::SetDroppedInputListener([&told] { ++told; });
    int keys = 0;
    struct KeyCount : QObject {
        int* keys;
        bool eventFilter(QObject*, QEvent* e) override
        {
            *keys += e->type() == QEvent::KeyPress;
            return false;
        }
    } count;
    count.keys = &keys;
    m_button.installEventFilter(&count);
    Work([&] {
        for (std::size_t i = 0; i < CLongWorkHeldInput::kMaxHeld / 2; ++i) {
            PressKey(m_button);
            PostCommand(&m_window, [] {});
        }
        QCoreApplication::sendPostedEvents();  // the commands are held as they come
        PressKey(m_button);  // past the bound: dropped
        PostCommand(&m_window, [this] { m_log += "late command;"; });
        for (int i = 0; i < 2; ++i) {
            QShortcutEvent shortcut(action.shortcut(), 0);
            QCoreApplication::sendEvent(&action, &shortcut);
            QTest::mouseClick(&m_button, Qt::LeftButton);
        }
        QCloseEvent close;
        QCoreApplication::sendEvent(m_window.windowHandle(), &close);
    });
    EXPECT_EQ(told, 1);
    QCoreApplication::processEvents();
    CLongWork::SetDroppedInputListener({});
    EXPECT_EQ(keys, int(CLongWorkHeldInput::kMaxHeld / 2));
    EXPECT_EQ(m_log, "end;shortcut;click;");
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(told, 2);  // once more when all was delivered
}

// Through the window system, as the user's mouse: Qt itself must take the real release as the
// end of the held press, whether it comes before the press is delivered or after.
TEST_F(LongWorkTest, APressHeldDuringTheWorkAndReleasedAfterItClicks)
{
    QWindow* window = m_window.windowHandle();
    const QPoint onButton = m_button.geometry().center();
    for (const bool releasedAfterDelivery : {false, true}) {
        m_log.clear();
        {
            QWidget progress;
            progress.show();
            Work([&] { QTest::mousePress(window, Qt::LeftButton, {}, onButton); }, &progress);
        }
        if (releasedAfterDelivery)
            QCoreApplication::processEvents();
        QTest::mouseRelease(window, Qt::LeftButton, {}, onButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(m_log, "end;click;") << "released after the delivery: " << releasedAfterDelivery;
    }
}

// Live, what an event posts acts before the next event: a key, its posted notification, the
// next key.
TEST_F(LongWorkTest, WhatAReplayedEventPostsActsBeforeTheNextHeldEvent)
{
    struct Poster : QWidget {
        std::string* log;
        void keyPressEvent(QKeyEvent* key) override
        {
            *log += "key;";
            const std::string text = key->text().toStdString();
            PostCommand(this, [this, text] { *log += "notified " + text + ";"; });
        }
    } poster;
    poster.log = &m_log;
    poster.show();
    Work([&] {
        QTest::keyClick(&poster, Qt::Key_A);
        QTest::keyClick(&poster, Qt::Key_B);
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(m_log, "end;key;notified a;key;notified b;");
}

// A held click opens a dialog whose own work holds a click: that click acts when the dialog's
// work ends, while the dialog is still open, not when the outer replay is over.
TEST_F(LongWorkTest, InputHeldByAWorkInsideADialogThatHeldInputOpenedActsWhenThatWorkEnds)
{
    QDialog dialog(&m_window);
    QPushButton inside(&dialog);
    inside.setGeometry(10, 10, 80, 30);
    QObject::connect(&inside, &QPushButton::clicked, [&] {
        m_log += "inside;";
        dialog.accept();
    });
    bool dialogRanItsWork = false;
    QObject::disconnect(&m_button, nullptr, nullptr, nullptr);
    QObject::connect(&m_button, &QPushButton::clicked, [&] {
        m_log += "open;";
        QTimer::singleShot(0, &dialog, [&] {
            dialogRanItsWork = true;
            Work([&] { QTest::mouseClick(&inside, Qt::LeftButton); });
        });
        QTimer::singleShot(2000, &dialog, [&] { dialog.reject(); });  // only if the click was lost
        dialog.exec();
        m_log += "closed;";
    });
    Work([this] { QTest::mouseClick(&m_button, Qt::LeftButton); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogRanItsWork);
    EXPECT_EQ(m_log, "end;open;end;inside;closed;");
}

TEST_F(LongWorkTest, WorksEndingOutOfOrderEachGiveBackTheirOwnWindow)
{
    QWidget first, second;
    QPushButton cancelFirst(&first), cancelSecond(&second);
    first.show();
    second.show();
    QObject::connect(&cancelFirst, &QPushButton::clicked, [this] { m_log += "first;"; });
    QObject::connect(&cancelSecond, &QPushButton::clicked, [this] { m_log += "second;"; });
    std::optional<CLongWork> outer(std::in_place, &first);
    std::optional<CLongWork> inner(std::in_place, &second);
    outer.reset();  // the batch run ends its two this way
    CLongWork::SetPumpHookForTests([&](int) {
        QTest::mouseClick(&cancelSecond, Qt::LeftButton);
        QTest::mouseClick(&cancelFirst, Qt::LeftButton);
    });
    CLongWork::PumpMessages();
    CLongWork::SetPumpHookForTests({});
    EXPECT_EQ(m_log, "second;");  // the running work's Cancel answers; the other window is held
    inner.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_log, "second;first;");
}

TEST_F(LongWorkTest, InputToADisabledWindowIsIgnoredAsOutsideTheWork)
{
    m_window.setEnabled(false);
    Work([this] { QTest::mouseClick(&m_button, Qt::LeftButton); });
    m_window.setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_log, "end;");
}

TEST_F(LongWorkTest, TheProgramClosingItsOwnWindowDuringTheWorkIsNotHeld)
{
    Work([this] { m_window.close(); });
    EXPECT_FALSE(m_window.isVisible());
}

// Held input is delivered with the windows painting between events; what the user does while
// it is delivered comes after all that was held.
TEST_F(LongWorkTest, InputArrivingWhileHeldInputIsDeliveredQueuesBehindIt)
{
    struct SlowKeys : QWidget {
        std::string* log;
        int keys = 0;
        void keyPressEvent(QKeyEvent*) override
        {
            // The first key takes longer than a band, so the delivery paints after it.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
            if (keys++ == 0)
                while (std::chrono::steady_clock::now() < until) {
                }
            *log += "key;";
        }
    } slow;
    slow.log = &m_log;
    slow.show();
    QTimer late;
    late.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, [&] {
        m_log += "tick;";
        QTest::mouseClick(&m_button, Qt::LeftButton);
    });
    Work([&] {
        for (int i = 0; i < 3; ++i)
            PressKey(slow);
    });
    late.start(0);
    QTest::qWaitFor([&] { return m_log.find("click;") != std::string::npos; }, 5000);
    EXPECT_EQ(m_log, "end;key;tick;key;key;click;");
}

// A box the work's caller opens once the work is over was not there when the user acted: a
// close held through the work waits until the box is closed, then closes its window.
TEST_F(LongWorkTest, HeldInputWaitsOutABoxOpenedRightAfterTheWork)
{
    bool visibleWhileBoxOpen = false;
    QDialog box(&m_window);
    Work([this] {
        QCloseEvent close;
        QCoreApplication::sendEvent(m_window.windowHandle(), &close);
        QTest::mouseClick(&m_button, Qt::LeftButton);
    });
    QTimer::singleShot(0, &box, [&] {
        QCoreApplication::processEvents();
        visibleWhileBoxOpen = m_window.isVisible();
        box.accept();
    });
    box.exec();
    EXPECT_TRUE(visibleWhileBoxOpen);
    QTest::qWaitFor([&] { return !m_window.isVisible(); }, 5000);
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_EQ(m_log, "end;");  // the click came after the close
}

// A shortcut held through the work opens a dialog: the keys held after it are typed into its
// field and Return presses its default button, as live.
TEST_F(LongWorkTest, KeysHeldAfterAShortcutThatOpensADialogGoToThatDialog)
{
    QAction save(&m_window);
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QString typed;
    QObject::connect(&save, &QAction::triggered, [&] {
        QDialog dialog(&m_window);
        QLineEdit name(&dialog);
        name.setText(QStringLiteral("big.hdr"));
        name.selectAll();
        QPushButton ok(QStringLiteral("OK"), &dialog);
        ok.move(0, 40);
        ok.setDefault(true);
        QObject::connect(&ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QTimer::singleShot(5000, &dialog, &QDialog::reject);  // only if the keys were lost
        name.setFocus();
        if (dialog.exec() == QDialog::Accepted)
            typed = name.text();
    });
    Work([&] {
        QShortcutEvent shortcut(save.shortcut(), 0);
        QCoreApplication::sendEvent(&save, &shortcut);
        for (const QChar c : QStringLiteral("typed_name"))
            QTest::keyClick(&m_button, c.toLatin1());
        QTest::keyClick(&m_button, Qt::Key_Return);
    });
    QTest::qWaitFor([&] { return !typed.isEmpty(); }, 5000);
    EXPECT_EQ(typed, QStringLiteral("typed_name"));
}

// A close held after a shortcut whose dialog is still open waits for that dialog, then closes
// its window: it is never dropped for being blocked.
TEST_F(LongWorkTest, ACloseHeldBehindADialogThatHeldInputOpenedActsOnceItIsClosed)
{
    QAction open(&m_window);
    open.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    bool visibleUnderDialog = false;
    QObject::connect(&open, &QAction::triggered, [&] {
        QDialog dialog(&m_window);
        QTimer::singleShot(200, &dialog, [&] {
            visibleUnderDialog = m_window.isVisible();
            dialog.reject();
        });
        dialog.exec();
    });
    Work([&] {
        QShortcutEvent shortcut(open.shortcut(), 0);
        QCoreApplication::sendEvent(&open, &shortcut);
        QCloseEvent close;
        QCoreApplication::sendEvent(m_window.windowHandle(), &close);
    });
    QTest::qWaitFor([&] { return !m_window.isVisible(); }, 5000);
    EXPECT_TRUE(visibleUnderDialog);
    EXPECT_FALSE(m_window.isVisible());
}
