#include "app/AboutDlg.h"

#include "platform/qt/DialogTemplate.h"
#include "platform/qt/WinConstants.h"
#include "platform/base/MessageBox.h"
#include "res/Resource.h"

namespace {
constexpr unsigned kChild = WS_CHILD | WS_VISIBLE;
const DialogControlRow kRows[] = {
    {IDC_STATIC, ControlKind::Static, "128", 11, 17, 20, 20, kChild | SS_ICON, 0},
    {IDC_STATIC, ControlKind::Static, "Halvora HDR 3.0", 40, 14, 119, 8, kChild | WS_GROUP | SS_LEFT, 0},
    {IDC_STATIC, ControlKind::Static, "Copyright (C) the Halvora HDR developers", 40, 26, 160, 8,
     kChild | WS_GROUP | SS_LEFT, 0},
    {IDOK, ControlKind::Button, "OK", 178, 7, 50, 16, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0},
};
const DialogTemplate kAboutTemplate = {IDD_ABOUTBOX, 235, 55, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                       "About Halvora HDR", kRows};
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CSkinDialog(&kAboutTemplate, parent) {}
