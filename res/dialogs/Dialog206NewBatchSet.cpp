/*
 * Describes the New Batch Set popup as a row table: a list box of the existing sets, a name box, a
 * read-only folder box with a browse button beside it, and OK and Cancel.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// "New Batch Set": the sets the folder holds already, the new set's name and the folder.
namespace {
constexpr unsigned kList = kChild | WS_TABSTOP | WS_BORDER | 0x100;  // LBS_NOTIFY
constexpr unsigned kNameEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;
// Read-only, but it keeps WS_TABSTOP, so the box can still take focus and have its path selected.
constexpr unsigned kReadOnlyEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;

// The folder box is 186 wide so the 16-wide button fits in the 206-unit column: 7 + 186 + 4 gap =
// 197, and 197 + 16 = 213 = 7 + 206.
const DialogControlRow kRows[] = {
    {IDC_STATIC, ControlKind::Static, "Active Batch Sets", 7, 7, 206, 8, kLText, 0},
    {IDC_NB_SETS, ControlKind::ListBox, "", 7, 17, 206, 58, kList, 0},
    {IDC_STATIC, ControlKind::Static, "Name of New Batch Set", 7, 81, 206, 8, kLText, 0},
    {IDC_NB_NAME, ControlKind::Edit, "", 7, 91, 206, 14, kNameEdit, WS_EX_CLIENTEDGE},
    {IDC_STATIC, ControlKind::Static, "Data && Output Folder", 7, 111, 206, 8, kLText, 0},
    {IDC_NB_FOLDER, ControlKind::Edit, "", 7, 121, 186, 14, kReadOnlyEdit, WS_EX_CLIENTEDGE},
    {IDC_NB_BROWSE, ControlKind::Button, "...", 197, 121, 16, 14, kPushButton, 0},
    {IDOK, ControlKind::Button, "OK", 109, 148, 50, 14, kDefPushButton, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 163, 148, 50, 14, kPushButton, 0},
};
}  // namespace

// A width of 220 leaves the same 7-unit margin right of the 213 edge as on the left.
const DialogTemplate kDialogNewBatchSet = {IDD_NEW_BATCH_SET, 220, 168, kPopupDialog, "New Batch Set", kRows};
