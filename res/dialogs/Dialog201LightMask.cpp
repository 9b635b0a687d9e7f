/*
 * Lays out the light mask fine tuning dialog as one row table, which kTemplates in
 * DialogTemplates.cpp lists for lookup by IDD_LIGHT_MASK. Each row gives the control id, kind,
 * caption, x, y, width and height in dialog units, then the style and extended style. The curve
 * frame and the gradient bar both start at x 56 and are 166 wide, so the bar sits exactly under
 * the curve. The "Dramatic Max" and "Dramatic Min" labels mark the curve's top and bottom ends.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// "Light Mask Fine Tuning": the mask curve over its black-to-white bar, the four preset
// curves, the channel, blur and strength. No Cancel button: the close box cancels.
namespace {
// Style of the curve and gradient frames: the same 0x7 bits as kPreviewPlaceholder, without its
// 0x100.
constexpr unsigned kFrame = kChild | 0x7;
// Radios carry no tab stop. The first channel radio adds WS_GROUP and WS_TABSTOP, so Y, R, G and B
// form one group that takes a single tab stop.
constexpr unsigned kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr unsigned kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;
// The number boxes sit left of their trackbars. ES_AUTOHSCROLL lets a value wider than the 24-unit
// box scroll instead of being cut off.
constexpr unsigned kNumberEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;

// Row order is creation and tab order. WS_GROUP on the Enable checkbox and on OK starts a new
// group, so arrow keys in the channel radios stop before the checkbox.
const DialogControlRow kRows[] = {
    {IDC_STATIC, ControlKind::Static, "Dramatic Max", 4, 7, 50, 8, kLText, 0},
    {IDC_STATIC, ControlKind::Static, "Dramatic Min", 4, 119, 50, 8, kLText, 0},
    {IDC_LM_CURVE, ControlKind::Static, "", 56, 7, 166, 120, kFrame, 0},
    {IDC_LM_GRADIENT, ControlKind::Static, "", 56, 129, 166, 8, kFrame, 0},
    {IDC_LM_PEAK, ControlKind::Button, "Peak", 230, 7, 64, 14, kPushButton, 0},
    {IDC_LM_DARK_MASK, ControlKind::Button, "Dark Mask", 230, 24, 64, 14, kPushButton, 0},
    {IDC_LM_LIGHT_MASK, ControlKind::Button, "Light Mask", 230, 41, 64, 14, kPushButton, 0},
    {IDC_LM_VALLEY, ControlKind::Button, "Valley", 230, 58, 64, 14, kPushButton, 0},
    {IDC_STATIC, ControlKind::Static, "Mask Channel Drive", 230, 80, 80, 8, kLText, 0},
    {IDC_LM_CHANNEL_Y, ControlKind::Button, "Y", 230, 91, 20, 10, kRadio | WS_GROUP | WS_TABSTOP, 0},
    {IDC_LM_CHANNEL_R, ControlKind::Button, "R", 252, 91, 20, 10, kRadio, 0},
    {IDC_LM_CHANNEL_G, ControlKind::Button, "G", 274, 91, 20, 10, kRadio, 0},
    {IDC_LM_CHANNEL_B, ControlKind::Button, "B", 296, 91, 20, 10, kRadio, 0},
    {IDC_LM_ENABLE, ControlKind::Button, "Enable Light Mask", 230, 108, 86, 10, kCheck | WS_GROUP, 0},
    {IDC_STATIC, ControlKind::Static, "Blur Mask", 4, 146, 50, 8, kLText, 0},
    {IDC_LM_BLUR_EDIT, ControlKind::Edit, "", 56, 144, 24, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_LM_BLUR, ControlKind::TrackBar, "", 84, 144, 138, 15, kTrackBar, 0},
    {IDC_STATIC, ControlKind::Static, "Dramatic Light Strength", 4, 158, 50, 22, kLText, 0},
    {IDC_LM_STRENGTH_EDIT, ControlKind::Edit, "", 56, 164, 24, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_LM_STRENGTH, ControlKind::TrackBar, "", 84, 164, 138, 15, kTrackBar, 0},
    {IDOK, ControlKind::Button, "OK", 250, 164, 64, 14, kDefPushButton | WS_GROUP, 0},
};
}  // namespace

// A 322 x 190 size holds the right column, which ends at x 316, and the bottom row, which ends at
// y 178.
const DialogTemplate kDialogLightMask = {IDD_LIGHT_MASK, 322, 190, kPopupDialog, "Light Mask Fine Tuning", kRows};
