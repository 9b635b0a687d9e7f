#include "platform/qt/HScrollEvent.h"

#include <QCoreApplication>

CHScrollEvent::CHScrollEvent(QWidget* sender, int code, int value)
    : QEvent(EventType()), m_sender(sender), m_code(code), m_value(static_cast<unsigned>(value) & 0xFFFFu)
{
}

QEvent::Type CHScrollEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostHScroll(QWidget* sender, int code, int value)
{
    if (!sender || !sender->parentWidget())
        return;
    QCoreApplication::postEvent(sender->parentWidget(), new CHScrollEvent(sender, code, value));
}

void PostScrollToParent(QWidget* sender, int code) { PostHScroll(sender, code, 0); }
