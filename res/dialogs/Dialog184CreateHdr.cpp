#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// Create new HDRI image: the picture list with its EV edit and slider on the left, the
// selected picture and the HDR simulator on the right. Add Images comes first in the tab
// order, OK and Cancel last.
namespace {
constexpr unsigned kListBox = kChild | WS_TABSTOP | WS_BORDER | 0x100;  // LBS_NOTIFY

const DialogControlRow kRows[] = {
    {IDC_CH_ADD_IMAGES, ControlKind::Button, "Add Images", 7, 7, 72, 14, kPushButton, 0},
    {IDC_CH_REMOVE_IMAGE, ControlKind::Button, "Remove Image", 85, 7, 72, 14, kPushButton, 0},
    {IDC_CH_LIST, ControlKind::ListBox, "", 7, 25, 150, 122, kListBox, 0},
    {IDC_STATIC, ControlKind::Static, "EV:", 7, 155, 14, 8, kLText, 0},
    {IDC_CH_EV_EDIT, ControlKind::Edit, "", 23, 153, 32, 12, kChild | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {IDC_CH_GUESS_EV, ControlKind::Button, "Guess EV", 85, 152, 72, 14, kPushButton, 0},
    {IDC_CH_EV_SLIDER, ControlKind::TrackBar, "", 7, 170, 150, 14, kChild | WS_TABSTOP, 0},
    {IDC_CH_ALIGN, ControlKind::Button, "Align Files in Next Step", 7, 190, 150, 10, kAutoCheck, 0},
    {IDC_CH_SELECTED_CAPTION, ControlKind::Static, "Selected Image", 170, 7, 100, 8, kLText, 0},
    {IDC_CH_SELECTED, ControlKind::Static, "", 170, 17, 100, 69, kPreviewPlaceholder, 0},
    {IDC_CH_SIM_CAPTION, ControlKind::Static, "HDR Simulator", 170, 92, 100, 8, kLText, 0},
    {IDC_CH_SIMULATOR, ControlKind::Static, "", 170, 102, 100, 69, kPreviewPlaceholder, 0},
    {IDC_CH_SIM_EYE_CATCHING, ControlKind::Button, "Eye-Catching", 170, 176, 58, 10, kAutoRadio | WS_GROUP | WS_TABSTOP, 0},
    {IDC_CH_SIM_AUTO_ADAPTIVE, ControlKind::Button, "Auto-Adaptive", 170, 188, 58, 10, kAutoRadio, 0},
    {IDC_CH_AUTO_UPDATE, ControlKind::Button, "Auto Update", 236, 176, 58, 10, kAutoCheck | WS_GROUP, 0},
    {IDC_CH_RECALC, ControlKind::Button, "Recalc", 236, 187, 58, 14, kPushButton, 0},
    {IDOK, ControlKind::Button, "OK", 189, 212, 50, 14, kDefPushButton, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 244, 212, 50, 14, kPushButton, 0},
};
}  // namespace

const DialogTemplate kDialogCreateHdr = {IDD_CREATE_HDR, 301, 232, kPopupDialog, "Create new HDRI image", kRows};
