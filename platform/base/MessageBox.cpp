#include "platform/base/MessageBox.h"

#include <cstdio>
#include <utility>

namespace {
MessageBoxHandler& CurrentHandler()
{
    static MessageBoxHandler handler;
    return handler;
}
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    return std::exchange(CurrentHandler(), std::move(handler));
}

int AfxMessageBox(const std::string& text, unsigned type)
{
    if (const MessageBoxHandler& handler = CurrentHandler())
        return handler(text, type);
    std::fprintf(stderr, "%s\n", text.c_str());
    return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? IDNO : IDOK;
}
