#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

namespace {
// Tall enough that both lines stay in the panel and "OK" goes to the footer band.
const DialogControlRow kRows[] = {
    {IDC_STATIC, ControlKind::Static, "128", 11, 10, 22, 20, kIcon, 0},
    {IDC_STATIC, ControlKind::Static, "Halvora HDR 3.0", 40, 12, 180, 8, kLText, 0},
    {IDC_STATIC, ControlKind::Static, "Copyright (C) the Halvora HDR developers", 40, 26, 180, 8, kLText, 0},
    {IDOK, ControlKind::Button, "OK", 178, 62, 50, 14, kDefPushButton | WS_GROUP, 0},
};
}  // namespace

const DialogTemplate kDialogAbout = {IDD_ABOUTBOX, 235, 80, kPopupDialog, "About Halvora HDR", kRows};
