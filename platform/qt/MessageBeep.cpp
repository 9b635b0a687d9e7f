/*
 * Routes every beep through one replaceable handler kept in a function-local static, falling back
 * to the system beep while it is empty.
 */
#include "platform/qt/MessageBeep.h"

#include <QApplication>

#include <utility>

namespace {
MessageBeepHandler& CurrentHandler()
{
    static MessageBeepHandler handler;
    return handler;
}
}  // namespace

void MessageBeep(unsigned type)
{
    if (const MessageBeepHandler& handler = CurrentHandler())
        handler(type);
    else
        QApplication::beep();
}

MessageBeepHandler SetMessageBeepHandler(MessageBeepHandler handler)
{
    return std::exchange(CurrentHandler(), std::move(handler));
}
