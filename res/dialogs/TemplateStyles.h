#pragma once
// Style combinations the template tables spell as the resource compiler would.

#include "platform/qt/WinConstants.h"

inline constexpr unsigned kChild = WS_CHILD | WS_VISIBLE;
inline constexpr unsigned kPushButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr unsigned kDefPushButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
inline constexpr unsigned kLText = kChild | WS_GROUP | SS_LEFT;
inline constexpr unsigned kCText = kChild | WS_GROUP | SS_CENTER;
inline constexpr unsigned kIcon = kChild | SS_ICON;
inline constexpr unsigned kPopupDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
inline constexpr unsigned kChildDialog = WS_CHILD;
// A black frame that takes clicks (SS_BLACKFRAME | SS_NOTIFY): the placeholder of a preview.
inline constexpr unsigned kPreviewPlaceholder = kChild | 0x7 | 0x100;
inline constexpr unsigned kAutoRadio = kChild | BS_AUTORADIOBUTTON;
inline constexpr unsigned kAutoCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
