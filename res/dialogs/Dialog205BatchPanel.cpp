#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// The batch list panel, laid over the Tone Mapping dialog's preview: the item grid, where the
// items live and which set "Add to Batch" feeds, and the run's buttons.
namespace {
constexpr unsigned kFrame = kChild | 0x7;
constexpr unsigned kReadOnlyEdit = kChild | ES_AUTOHSCROLL | ES_READONLY;

const DialogControlRow kRows[] = {
    {IDC_BP_CAPTION, ControlKind::Static, "Batch List", 4, 2, 354, 10, kLText, 0},
    {IDC_BP_LIST, ControlKind::Static, "", 4, 14, 354, 186, kFrame, 0},
    {IDC_STATIC, ControlKind::Static, "<Double-click to load batch item>", 4, 204, 200, 8, kLText, 0},
    {IDC_STATIC, ControlKind::Static, "Batch Folder", 4, 221, 44, 8, kLText, 0},
    {IDC_BP_FOLDER, ControlKind::Edit, "", 50, 219, 198, 12, kReadOnlyEdit, WS_EX_CLIENTEDGE},
    {IDC_STATIC, ControlKind::Static, "Batch Group", 4, 239, 44, 8, kLText, 0},
    {IDC_BP_SET_NAME, ControlKind::Edit, "", 50, 237, 96, 12, kReadOnlyEdit, WS_EX_CLIENTEDGE},
    {IDC_BP_AUTO_REMOVE, ControlKind::Button, "Auto Remove Data", 152, 238, 96, 10, kAutoCheck, 0},
    {IDC_BP_REMOVE, ControlKind::Button, "Remove", 254, 218, 44, 14, kPushButton | WS_GROUP, 0},
    {IDC_BP_REMOVE_ALL, ControlKind::Button, "Remove All", 254, 236, 44, 14, kPushButton, 0},
    {IDC_BP_PROCESS, ControlKind::Button, "Process Batch !", 302, 218, 56, 14, kPushButton, 0},
    {IDOK, ControlKind::Button, "Hide", 302, 236, 56, 14, kDefPushButton, 0},
};
}  // namespace

const DialogTemplate kDialogBatchPanel = {IDD_BATCH_PANEL, 362, 257, kChildDialog, "", kRows};
