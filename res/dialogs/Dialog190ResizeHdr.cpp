/*
 * Lays out the resize dialog: width and height rows with a pixel edit and a percent edit each, the
 * ratio check box to their right, and a full-width slider. Below them come two interpolation
 * radios and then Cancel and OK.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// Resize HDR: four linked size fields, "Preserve Ratio", a percentage slider and the
// interpolation choice.
namespace {
constexpr unsigned kNumberEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr unsigned kCheckBox = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;
// No tab stop here. The first radio adds WS_GROUP and WS_TABSTOP, and Cancel's WS_GROUP closes the
// group, so the two radios form one arrow-key group.
constexpr unsigned kRadio = kChild | BS_AUTORADIOBUTTON;

// The height row sits 18 below the width row. Its edits run from y 27 to 41, and each "pixels"
// label sits two units below its edit's top. The slider spans 11 to 228, close to the edits' right
// side.
const DialogControlRow kRows[] = {
    {IDC_STATIC, ControlKind::Static, "Width", 13, 11, 27, 8, kLText, 0},
    {IDC_RESIZE_WIDTH, ControlKind::Edit, "", 42, 9, 33, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_STATIC, ControlKind::Static, "pixels", 83, 11, 19, 8, kLText, 0},
    {IDC_RESIZE_WIDTH_PERCENT, ControlKind::Edit, "", 111, 9, 30, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_STATIC, ControlKind::Static, "%", 145, 12, 8, 8, kLText, 0},
    {IDC_STATIC, ControlKind::Static, "Height", 13, 29, 28, 8, kLText, 0},
    {IDC_RESIZE_HEIGHT, ControlKind::Edit, "", 42, 27, 33, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_STATIC, ControlKind::Static, "pixels", 83, 29, 19, 8, kLText, 0},
    {IDC_RESIZE_HEIGHT_PERCENT, ControlKind::Edit, "", 111, 27, 30, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_STATIC, ControlKind::Static, "%", 145, 28, 8, 8, kLText, 0},
    {IDC_RESIZE_PRESERVE_RATIO, ControlKind::Button, "Preserve Ratio", 165, 10, 61, 10, kCheckBox, 0},
    {IDC_RESIZE_SLIDER, ControlKind::TrackBar, "", 11, 54, 217, 15, kTrackBar, 0},
    {IDC_RESIZE_INTERPOLATION, ControlKind::Static, "Interpolation", 13, 77, 215, 8, kLText, 0},
    {IDC_RESIZE_SMOOTH, ControlKind::Button, "2 Pass Smooth", 15, 89, 63, 10, kRadio | WS_GROUP | WS_TABSTOP, 0},
    {IDC_RESIZE_BICUBIC, ControlKind::Button, "Bi-Cubic", 88, 89, 42, 10, kRadio, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 128, 112, 50, 14, kPushButton | WS_GROUP, 0},
    {IDOK, ControlKind::Button, "OK", 184, 112, 50, 14, kDefPushButton, 0},
};
}  // namespace

// OK ends at 184 + 50 = 234, seven units inside the 241 width, and at 126 it sits 8 units above
// the 134-high edge.
const DialogTemplate kDialogResizeHdr = {IDD_RESIZE_HDR, 241, 134, kPopupDialog, "Resize Original HDR Image", kRows};
