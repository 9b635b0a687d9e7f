#pragma once
// The one notification skinned controls send their parent: WM_HSCROLL with a scroll code and
// a 16-bit value, posted (so the parent handles it after the sender's handler returns).

#include <QEvent>
#include <QPointer>
#include <QWidget>

class CHScrollEvent : public QEvent {
public:
    CHScrollEvent(QWidget* sender, int code, int value, bool reportsPosition = false);

    static QEvent::Type EventType();
    // Long work holds notifications back and delivers copies once it ends.
    CHScrollEvent* clone() const override { return new CHScrollEvent(*this); }

    int Code() const { return m_code; }
    // The high word of wParam: value & 0xFFFF.
    unsigned Value() const { return m_value; }
    // Null when the sender was destroyed before the event arrived.
    QWidget* Sender() const { return m_sender; }
    // The control's position as it is now: a newer one with the same code supersedes it.
    bool ReportsPosition() const { return m_bReportsPosition; }

private:
    CHScrollEvent(const CHScrollEvent&) = default;

    QPointer<QWidget> m_sender;
    int m_code;
    unsigned m_value;
    bool m_bReportsPosition;
};

// Posts the notification to the sender's parent widget; nothing when it has none.
void PostHScroll(QWidget* sender, int code, int value);
// The same from a control whose value is its position (a slider): when notifications wait, a
// newer one with the same code replaces the older.
void PostPositionHScroll(QWidget* sender, int code, int value);
// The same with value 0, for controls whose parent reads the state from the control itself.
void PostScrollToParent(QWidget* sender, int code);
