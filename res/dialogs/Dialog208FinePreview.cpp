#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// The "Fine Preview" window: only the placeholder its picture control is created over; the
// window takes the picture's size when it opens.
namespace {
const DialogControlRow kRows[] = {
    {IDC_TM_PREVIEW, ControlKind::Static, "", 2, 2, 160, 88, WS_CHILD | 0x7, 0},
};
}  // namespace

const DialogTemplate kDialogFinePreview = {IDD_FINE_PREVIEW, 164, 119, kPopupDialog, "Fine Preview", kRows};
