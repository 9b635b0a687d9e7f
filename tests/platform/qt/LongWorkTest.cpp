// What the user does while long work pumps: it waits for the end and then acts in order, on
// windows still open; drops are refused; the work's own window keeps its input.

#include "QtTestApp.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/PostedCommand.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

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
        m_window.close();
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
