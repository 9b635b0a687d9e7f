#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// The two steps of the workflow as big buttons; the open button is kept hidden.
namespace {
const DialogControlRow kRows[] = {
    {IDC_QS_STEP1, ControlKind::Static, "Step 1", 7, 6, 116, 8, kLText, 0},
    {IDC_QS_CREATE_HDR, ControlKind::Button, "Create HDR file", 7, 15, 116, 20, kPushButton, 0},
    {IDC_QS_STEP2, ControlKind::Static, "Step 2", 7, 41, 116, 8, kLText, 0},
    {IDC_QS_TONEMAP_HDR, ControlKind::Button, "Tone Map HDR file", 7, 50, 116, 20, kPushButton, 0},
    {IDC_QS_OPEN_HDR, ControlKind::Button, "Open HDR File", 7, 105, 116, 14, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
}  // namespace

const DialogTemplate kDialogQuickSteps = {IDD_QUICK_STEPS, 130, 126, kChildDialog, "", kRows};
