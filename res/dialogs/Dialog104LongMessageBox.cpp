#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// The message box's controls with room for fifteen lines of body, wide enough for a long path:
// the box a text takes that the standard one cannot show whole.
namespace {
const DialogControlRow kRows[] = {
    {IDOK, ControlKind::Button, "OK", 243, 170, 50, 14, kDefPushButton, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 188, 170, 50, 14, kPushButton, 0},
    {IDC_MSGBOX_BODY, ControlKind::Static, "Static", 10, 34, 282, 127, kLText, 0},
    {IDC_STATIC, ControlKind::Static, "128", 13, 9, 20, 20, kIcon, 0},
    {IDC_MSGBOX_HEADING, ControlKind::Static, "Static", 48, 9, 243, 21, kCText, 0},
};
}  // namespace

const DialogTemplate kDialogLongMessageBox = {IDD_MESSAGEBOX_LONG, 300, 191, kPopupDialog, "", kRows};
