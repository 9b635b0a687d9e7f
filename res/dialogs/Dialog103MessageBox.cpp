/*
 * Lays out the standard message box: an icon and a centred heading on top, the left-aligned body
 * beneath them, and Cancel then OK along the bottom edge.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

namespace {
// Cancel runs from 105 to 155, five units before OK at 160, and OK ends at 210, seven units inside
// the 217-wide box.
const DialogControlRow kRows[] = {
    {IDOK, ControlKind::Button, "OK", 160, 80, 50, 14, kDefPushButton, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 105, 80, 50, 14, kPushButton, 0},
    {IDC_MSGBOX_BODY, ControlKind::Static, "Static", 10, 34, 199, 37, kLText, 0},
    {IDC_STATIC, ControlKind::Static, "128", 13, 9, 20, 20, kIcon, 0},
    {IDC_MSGBOX_HEADING, ControlKind::Static, "Static", 48, 9, 160, 21, kCText, 0},
};
}  // namespace

const DialogTemplate kDialogMessageBox = {IDD_MESSAGEBOX, 217, 101, kPopupDialog, "", kRows};
