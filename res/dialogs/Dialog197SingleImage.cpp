#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// One picture in the list: the full-HDR rendering on the left, the pseudo-HDR one on the right,
// each with its choice below it.
namespace {

const DialogControlRow kRows[] = {
    {IDC_SI_CAPTION, ControlKind::Static, "How to process a single image", 7, 7, 236, 8, kLText, 0},
    {IDC_SI_FULL_PREVIEW, ControlKind::Static, "", 7, 18, 115, 86, kPreviewPlaceholder, 0},
    {IDC_SI_PSEUDO_PREVIEW, ControlKind::Static, "", 128, 18, 115, 86, kPreviewPlaceholder, 0},
    {IDC_SI_FULL_HDR, ControlKind::Button, "Full HDR process", 7, 110, 115, 10, kAutoRadio | WS_GROUP | WS_TABSTOP, 0},
    {IDC_SI_PSEUDO_HDR, ControlKind::Button, "Pseudo HDR", 128, 110, 115, 10, kAutoRadio, 0},
    {IDOK, ControlKind::Button, "OK", 138, 130, 50, 14, kDefPushButton, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 193, 130, 50, 14, kPushButton, 0},
};
}  // namespace

const DialogTemplate kDialogSingleImage = {IDD_SINGLE_IMAGE, 250, 150, kPopupDialog, "You have loaded only one image",
                                           kRows};
