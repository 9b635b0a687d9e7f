/*
 * Sends each message box to the calling thread's handler, else to the program's handler, else to
 * standard error with the default answer.
 */
#include "platform/base/MessageBox.h"

#include <cstdio>
#include <utility>

namespace {
MessageBoxHandler& CurrentHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

thread_local MessageBoxHandler t_threadHandler;
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    // std::exchange returns the previous handler, so a caller can put it back.
    return std::exchange(CurrentHandler(), std::move(handler));
}

MessageBoxHandler SetThreadMessageBoxHandler(MessageBoxHandler handler)
{
    return std::exchange(t_threadHandler, std::move(handler));
}

int DefaultMessageBoxAnswer(unsigned type)
{
    // Only the low four bits hold the button set: MB_YESNO | MB_ICONQUESTION is 0x24, which masks
    // to 0x4 and answers IDNO.
    return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? IDNO : IDOK;
}

int AfxMessageBox(const std::string& text, unsigned type)
{
    if (t_threadHandler)
        return t_threadHandler(text, type);
    if (const MessageBoxHandler& handler = CurrentHandler())
        return handler(text, type);
    std::fprintf(stderr, "%s\n", text.c_str());
    return DefaultMessageBoxAnswer(type);
}
