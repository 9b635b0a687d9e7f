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
