#pragma once
// MessageBeep(type): the icon bits of a message box choose the sound; here every sound is the
// system beep. Tests replace the sound to see which type was asked for.

#include <functional>

using MessageBeepHandler = std::function<void(unsigned type)>;

void MessageBeep(unsigned type);
// Returns the handler it replaces; an empty handler restores the system beep.
MessageBeepHandler SetMessageBeepHandler(MessageBeepHandler handler);
