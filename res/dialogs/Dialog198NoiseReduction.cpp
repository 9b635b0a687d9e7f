/*
 * Lays out the noise reduction dialog: a framed square crop on the left, with the amount row, two
 * view check boxes, the X and Y pan sliders, a caption line, and OK and Cancel in a right column
 * starting at x 216.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// "Wavelet Noise Reduction": the square crop on the left with its pan sliders, the amount and
// the two view switches on the right.
namespace {
// kChild combined with the same raw static value 0x7 that other dialogs here name kBlackFrame.
constexpr unsigned kFrame = kChild | 0x7;
constexpr unsigned kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;
constexpr unsigned kNumberEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;

// The preview ends at 7 + 200 = 207, nine units before the right column. The amount slider ends at
// 244 + 78 = 322, and so does Cancel, at 272 + 50. That is eight units inside the 330 width. OK's
// WS_GROUP ends the group that the checks and sliders belong to.
const DialogControlRow kRows[] = {
    {IDC_NR_PREVIEW, ControlKind::Static, "", 7, 7, 200, 185, kFrame, 0},
    {IDC_NR_CAPTION, ControlKind::Static, "Before/After NR", 216, 130, 100, 8, WS_CHILD | SS_LEFT, 0},
    {IDC_STATIC, ControlKind::Static, "Noise Reduction Amount", 216, 7, 106, 8, kLText, 0},
    {IDC_NR_AMOUNT_EDIT, ControlKind::Edit, "", 216, 18, 24, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_NR_AMOUNT, ControlKind::TrackBar, "", 244, 18, 78, 15, kTrackBar, 0},
    {IDC_NR_SIMULATE, ControlKind::Button, "Simulate T-M", 216, 42, 100, 10, kCheck, 0},
    {IDC_NR_COMPARE, ControlKind::Button, "Compare Before/After", 216, 56, 100, 10, kCheck, 0},
    {IDC_STATIC, ControlKind::Static, "X", 216, 84, 8, 8, kLText, 0},
    {IDC_NR_PAN_X, ControlKind::TrackBar, "", 228, 82, 94, 15, kTrackBar, 0},
    {IDC_STATIC, ControlKind::Static, "Y", 216, 104, 8, 8, kLText, 0},
    {IDC_NR_PAN_Y, ControlKind::TrackBar, "", 228, 102, 94, 15, kTrackBar, 0},
    {IDOK, ControlKind::Button, "OK", 216, 210, 50, 14, kDefPushButton | WS_GROUP, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 272, 210, 50, 14, kPushButton, 0},
};
}  // namespace

// The buttons end at 224, six units above the 230-high edge.
const DialogTemplate kDialogNoiseReduction = {IDD_NOISE_REDUCTION, 330, 230, kPopupDialog, "Wavelet Noise Reduction",
                                              kRows};
