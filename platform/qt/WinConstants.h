#pragma once
// The Win32 constants whose values the behaviour depends on: template styles, scroll codes,
// check states, DrawText flags. Message-box flags and results live in platform/base/MessageBox.h,
// scroll codes in platform/base/ScrollCodes.h.

#include "platform/base/MessageBox.h"
#include "platform/base/ScrollCodes.h"

// Style bits of dialogs and template rows; one enum, so the bits of different control kinds
// combine with the window bits.
enum WindowStyle : unsigned {
    WS_TABSTOP = 0x00010000u,
    WS_GROUP = 0x00020000u,
    WS_SYSMENU = 0x00080000u,
    WS_BORDER = 0x00800000u,
    WS_CAPTION = 0x00C00000u,
    WS_CLIPCHILDREN = 0x02000000u,
    WS_DISABLED = 0x08000000u,
    WS_VISIBLE = 0x10000000u,
    WS_CHILD = 0x40000000u,
    WS_POPUP = 0x80000000u,
    DS_MODALFRAME = 0x80u,

    BS_PUSHBUTTON = 0x0,
    BS_DEFPUSHBUTTON = 0x1,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4,
    BS_3STATE = 0x5,
    BS_AUTO3STATE = 0x6,
    BS_GROUPBOX = 0x7,
    BS_AUTORADIOBUTTON = 0x9,
    BS_OWNERDRAW = 0xB,
    BS_TYPEMASK = 0xF,
    BS_LEFT = 0x100,
    BS_RIGHT = 0x200,
    BS_CENTER = 0x300,
    BS_MULTILINE = 0x2000,
    BS_FLAT = 0x8000,

    ES_LEFT = 0x0,
    ES_CENTER = 0x1,
    ES_RIGHT = 0x2,
    ES_MULTILINE = 0x4,
    ES_AUTOHSCROLL = 0x80,
    ES_READONLY = 0x800,
    ES_NUMBER = 0x2000,

    SS_LEFT = 0x0,
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_ICON = 0x3,
    SS_TYPEMASK = 0x1F,
    SS_NOPREFIX = 0x80,
    SS_CENTERIMAGE = 0x200,
    SS_SUNKEN = 0x1000,

    PBS_SMOOTH = 0x1,
    PBS_VERTICAL = 0x4,
};

enum WindowExStyle : unsigned {
    WS_EX_DLGMODALFRAME = 0x1u,
    WS_EX_WINDOWEDGE = 0x100u,
    WS_EX_CLIENTEDGE = 0x200u,
};

enum ButtonCheckState : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// ShowWindow commands.
enum ShowCommand : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };

// Command ids beyond the message-box results.
enum CommandId : int { IDCLOSE = 8, IDHELP = 9 };

// DrawText formats.
enum DrawTextFormat : unsigned {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
};

enum BackgroundMode : int { TRANSPARENT = 1, OPAQUE = 2 };

// TrackPopupMenu flags.
enum TrackPopupFlags : unsigned { TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100 };
