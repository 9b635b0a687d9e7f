/*
 * Drives the real pointer with the xdotool program, and counts through an event filter the presses
 * and releases that Qt delivered to the window. Each Press or Release runs the tool, then pumps
 * events until the matching count changes. A false result means the tool failed or the window
 * never got the event.
 */
#include "GalleryRealMouse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

namespace {
constexpr int kToolWaitMs = 5000;
constexpr int kEventWaitMs = 5000;
constexpr int kPlacedChecks = 5;
constexpr int kPlacedCheckMs = 40;
const QPoint kApproach(0, 4);

QString Xdotool() { return QStandardPaths::findExecutable(QStringLiteral("xdotool")); }
}  // namespace

bool CRealMouse::Usable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && !Xdotool().isEmpty();
}

bool CRealMouse::WaitUntilPlaced(QWindow& window)
{
    QElapsedTimer waited;
    waited.start();
    QRect last = window.frameGeometry();
    // Needs five reads, 40 ms apart, that find the same frame, so at least 200 ms. Any move
    // restarts the count, and after 5 s the wait gives up.
    for (int still = 0; still < kPlacedChecks;) {
        if (waited.elapsed() > kEventWaitMs)
            return false;
        QThread::msleep(kPlacedCheckMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const QRect now = window.frameGeometry();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return true;
}

CRealMouse::CRealMouse(QWindow& window) : m_pWindow(&window) { window.installEventFilter(this); }

bool CRealMouse::Press(QPoint global)
{
    // The pointer comes onto the point as a hand does: a press with the pointer resting where
    // the window appeared under it never reaches the window.
    const QPoint from = global + kApproach;
    // --sync makes each move wait until the pointer is there, so the button goes down only at the
    // target, after the pointer comes up from 4 pixels below it.
    return Send({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
                 QString::number(from.y()), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                 QString::number(global.x()), QString::number(global.y()), QStringLiteral("mousedown"),
                 QStringLiteral("1")},
                m_nPresses);
}

bool CRealMouse::Release() { return Send({QStringLiteral("mouseup"), QStringLiteral("1")}, m_nReleases); }

bool CRealMouse::Send(const QStringList& arguments, const int& count)
{
    // count refers to m_nPresses or m_nReleases, so it sees the increments that eventFilter makes
    // while events are processed.
    const int before = count;
    QProcess tool;
    tool.start(Xdotool(), arguments);
    if (!tool.waitForFinished(kToolWaitMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return false;
    // The event reaches the program through its connection to the server: wait for Qt to take it.
    QElapsedTimer waited;
    waited.start();
    // The loop also ends when the window is destroyed, because the QPointer then reads null.
    while (count == before && m_pWindow && waited.elapsed() < kEventWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return count != before;
}

bool CRealMouse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWindow) {
        m_nPresses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        m_nReleases += event->type() == QEvent::MouseButtonRelease ? 1 : 0;
    }
    // Returning false lets every event go on to the window; the filter only counts.
    return false;
}
