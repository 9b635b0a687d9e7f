#pragma once
// The user's mouse through the real window system: xdotool moves the pointer and presses or
// releases the left button, and each call waits until Qt has taken the event for the window.
// Some faults show only so: Qt's own test events skip the window system's pointer state.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QWindow;

class CRealMouse : public QObject {
public:
    // Whether the program runs on X with xdotool at hand; offscreen there is no real mouse.
    static bool Usable();

    // Until the window stayed where it is for a moment (a window manager moves a new window
    // after showing it); false when it never did.
    static bool WaitUntilPlaced(QWindow& window);

    explicit CRealMouse(QWindow& window);

    // At a global position of the window; false when the window never got the press.
    bool Press(QPoint global);
    bool Release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Send(const QStringList& arguments, const int& count);

    QPointer<QWindow> m_pWindow;
    int m_nPresses = 0;
    int m_nReleases = 0;
};
