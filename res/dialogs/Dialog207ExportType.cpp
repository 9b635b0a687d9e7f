/*
 * Describes the export type popup: four auto radio buttons, one per output format, then Start and
 * Cancel.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// "Select Exported Type": the format every output of a batch run is saved in.
namespace {
// WS_GROUP on the first radio opens the group and WS_GROUP on Start closes it, so arrow keys cycle
// through the four formats only. Only the first radio is a tab stop.
const DialogControlRow kRows[] = {
    {IDC_ET_CAPTION, ControlKind::Static, "Save Batch Items as", 7, 7, 150, 10, kLText, 0},
    {IDC_ET_JPG, ControlKind::Button, "JPG FIles", 14, 22, 70, 10, kAutoRadio | WS_GROUP | WS_TABSTOP, 0},
    {IDC_ET_PNG, ControlKind::Button, "PNG Files", 14, 36, 70, 10, kAutoRadio, 0},
    {IDC_ET_BMP, ControlKind::Button, "BMP Files", 14, 50, 70, 10, kAutoRadio, 0},
    {IDC_ET_PSD, ControlKind::Button, "PSD Files", 14, 64, 70, 10, kAutoRadio, 0},
    {IDOK, ControlKind::Button, "Start", 53, 86, 50, 14, kDefPushButton | WS_GROUP, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 107, 86, 50, 14, kPushButton, 0},
};
}  // namespace

const DialogTemplate kDialogExportType = {IDD_EXPORT_TYPE, 164, 106, kPopupDialog, "Select Exported Type", kRows};
