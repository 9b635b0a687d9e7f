/*
 * Template of the progress dialog, a 186 by 79 popup with no title. From top to bottom it holds a
 * status line, a percentage label above a bordered progress bar, and a default Cancel button.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

namespace {
const DialogControlRow kRows[] = {
    {IDCANCEL, ControlKind::Button, "Cancel", 67, 58, 50, 14, kDefPushButton, 0},
    {IDC_PROGRESS_BAR, ControlKind::Progress, "", 15, 34, 154, 13, kChild | WS_BORDER, 0},
    {IDC_PROGRESS_PERCENT, ControlKind::Static, " 0 %", 85, 23, 18, 8, kLText, 0},
    {IDC_PROGRESS_STATUS, ControlKind::Static, "", 13, 7, 158, 8, kLText, 0},
};
}  // namespace

const DialogTemplate kDialogProgress = {IDD_PROGRESS, 186, 79, kPopupDialog, "", kRows};
