#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// "Light Mask Fine Tuning": the mask curve over its black-to-white bar, the four preset
// curves, the channel, blur and strength. No Cancel button: the close box cancels.
namespace {
constexpr unsigned kFrame = kChild | 0x7;
constexpr unsigned kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr unsigned kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;
constexpr unsigned kNumberEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;

const DialogControlRow kRows[] = {
    {IDC_STATIC, ControlKind::Static, "Dramatic Max", 4, 7, 44, 8, kLText, 0},
    {IDC_STATIC, ControlKind::Static, "Dramatic Min", 4, 119, 44, 8, kLText, 0},
    {IDC_LM_CURVE, ControlKind::Static, "", 50, 7, 170, 120, kFrame, 0},
    {IDC_LM_GRADIENT, ControlKind::Static, "", 50, 129, 170, 8, kFrame, 0},
    {IDC_LM_PEAK, ControlKind::Button, "Peak", 228, 7, 64, 14, kPushButton, 0},
    {IDC_LM_DARK_MASK, ControlKind::Button, "Dark Mask", 228, 24, 64, 14, kPushButton, 0},
    {IDC_LM_LIGHT_MASK, ControlKind::Button, "Light Mask", 228, 41, 64, 14, kPushButton, 0},
    {IDC_LM_VALLEY, ControlKind::Button, "Valley", 228, 58, 64, 14, kPushButton, 0},
    {IDC_STATIC, ControlKind::Static, "Mask Channel Drive", 228, 80, 70, 8, kLText, 0},
    {IDC_LM_CHANNEL_Y, ControlKind::Button, "Y", 228, 91, 16, 10, kRadio | WS_GROUP | WS_TABSTOP, 0},
    {IDC_LM_CHANNEL_R, ControlKind::Button, "R", 246, 91, 16, 10, kRadio, 0},
    {IDC_LM_CHANNEL_G, ControlKind::Button, "G", 264, 91, 16, 10, kRadio, 0},
    {IDC_LM_CHANNEL_B, ControlKind::Button, "B", 282, 91, 16, 10, kRadio, 0},
    {IDC_LM_ENABLE, ControlKind::Button, "Enable Light Mask", 228, 108, 72, 10, kCheck | WS_GROUP, 0},
    {IDC_STATIC, ControlKind::Static, "Blur Mask", 4, 146, 44, 8, kLText, 0},
    {IDC_LM_BLUR_EDIT, ControlKind::Edit, "", 50, 144, 24, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_LM_BLUR, ControlKind::TrackBar, "", 78, 144, 142, 15, kTrackBar, 0},
    {IDC_STATIC, ControlKind::Static, "Dramatic Light Strength", 4, 164, 44, 16, kLText, 0},
    {IDC_LM_STRENGTH_EDIT, ControlKind::Edit, "", 50, 164, 24, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_LM_STRENGTH, ControlKind::TrackBar, "", 78, 164, 142, 15, kTrackBar, 0},
    {IDOK, ControlKind::Button, "OK", 240, 164, 52, 14, kDefPushButton | WS_GROUP, 0},
};
}  // namespace

const DialogTemplate kDialogLightMask = {IDD_LIGHT_MASK, 300, 186, kPopupDialog, "Light Mask Fine Tuning", kRows};
