#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// A sample window: only the placeholder its picture control is created over (above the
// footer band, which sample windows do not have).
namespace {
const DialogControlRow kRows[] = {
    {IDC_TM_PREVIEW, ControlKind::Static, "", 2, 2, 160, 88, WS_CHILD | 0x7, 0},
};
}  // namespace

const DialogTemplate kDialogSample = {IDD_SAMPLE, 164, 119, kPopupDialog, "", kRows};
