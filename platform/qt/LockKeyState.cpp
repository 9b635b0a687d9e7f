/*
 * Reads the lock keys' lights by name from the X server's keyboard extension, using the display
 * held by Qt's X11 connection.
 */
#include "platform/qt/LockKeyState.h"

#include <QGuiApplication>

#if HALVORA_HAVE_X11
#include <X11/XKBlib.h>
#endif

#if HALVORA_HAVE_X11
namespace {
std::optional<bool> NamedIndicator(Display* display, const char* name)
{
    // With only_if_exists set to True, a name the server does not know gives None, and that
    // indicator is then unknown instead of being created.
    const Atom atom = XInternAtom(display, name, True);
    Bool on = False;
    if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on == True;
}
}  // namespace
#endif

std::optional<LockKeys> QueryLockKeys()
{
#if HALVORA_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const auto caps = NamedIndicator(display, "Caps Lock");
    const auto num = NamedIndicator(display, "Num Lock");
    const auto scroll = NamedIndicator(display, "Scroll Lock");
    // Caps Lock and Num Lock must both answer, while a missing Scroll Lock alone still gives a
    // result.
    if (!caps || !num)
        return std::nullopt;
    // Servers without a Scroll Lock light report it as off.
    return LockKeys{*caps, *num, scroll.value_or(false)};
#else
    // Builds without X11 always report the state as unknown.
    return std::nullopt;
#endif
}
