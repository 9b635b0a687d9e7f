/*
 * Lists the controls of the preview panel; each row gives id, kind, text, x, y, width, height,
 * style and extended style. The panel's own style is a clipping child with no caption, so it sits
 * inside the host dialog.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// The child panel the open-file dialog shows beside its own controls.
namespace {
const DialogControlRow kRows[] = {
    {IDC_PREVIEW_CHECK, ControlKind::Button, "&Preview", 11, 3, 45, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {IDC_PREVIEW_PICTURE, ControlKind::Static, "", 11, 17, 95, 88, kChild | SS_SUNKEN, WS_EX_CLIENTEDGE},
    {IDC_PREVIEW_SPACER, ControlKind::Static, "", 0, 0, 8, 133, kLText, 0},
    {IDC_PREVIEW_UNUSED, ControlKind::Static, "", 15, 114, 76, 18, kCText, 0},
    {IDC_PREVIEW_RECENT, ControlKind::Button, "Recent", 69, 127, 44, 14, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
}  // namespace

const DialogTemplate kDialogOpenPreview = {IDD_OPEN_PREVIEW, 116, 141, WS_CHILD | WS_CLIPCHILDREN, "", kRows};
