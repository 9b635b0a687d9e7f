/*
 * Builds the scroll notification and posts it to the sender's parent. The three Post functions
 * differ only in the value they send and the position flag.
 */
#include "platform/qt/HScrollEvent.h"

#include <QCoreApplication>

// Only the low 16 bits are kept, so 70000 becomes 4464 and -1 becomes 65535.
CHScrollEvent::CHScrollEvent(QWidget* sender, int code, int value, bool reportsPosition)
    : QEvent(EventType()), m_sender(sender), m_code(code), m_value(static_cast<unsigned>(value) & 0xFFFFu),
      m_bReportsPosition(reportsPosition)
{
}

QEvent::Type CHScrollEvent::EventType()
{
    // The type is registered once, on first use, and every notification shares it.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {
void Post(QWidget* sender, int code, int value, bool reportsPosition)
{
    // With no parent, no event is made at all.
    if (!sender || !sender->parentWidget())
        return;
    QCoreApplication::postEvent(sender->parentWidget(), new CHScrollEvent(sender, code, value, reportsPosition));
}
}  // namespace

void PostHScroll(QWidget* sender, int code, int value) { Post(sender, code, value, false); }

void PostPositionHScroll(QWidget* sender, int code, int value) { Post(sender, code, value, true); }

void PostScrollToParent(QWidget* sender, int code) { PostHScroll(sender, code, 0); }
