/*
 * Lays out the Tone Mapping dialog in three columns: method radios and six parameter rows from x
 * 11, the preview from 128 to 490, and gamma, curves, equalizer and hue-shift editors from about
 * 497. Action buttons sit in two bands under the preview, at y 268 and y 298. The row table is not
 * in screen order. Controls were added at their own positions, so a new control's place in the
 * table and its place on screen have to be chosen separately.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// The Tone Mapping dialog: method radios and six parameter rows on the left, the preview in
// the middle, gamma, the three curve editors and the finishing switches on the right.
namespace {
constexpr unsigned kBlackFrame = 0x7;
// Every preview, editor and memory-bar frame uses this, so they all share one look.
constexpr unsigned kFrame = kChild | kBlackFrame;
// Leaves out WS_TABSTOP so that only the first radio of a group is reached with Tab.
constexpr unsigned kRadio = kChild | BS_AUTORADIOBUTTON;
// In a dialog, a group runs from a WS_GROUP control to just before the next one. Here that next
// control is Process, which carries WS_GROUP, so the six method radios form one auto-radio group
// with Eye Catching as its only tab stop.
constexpr unsigned kFirstRadio = kRadio | WS_GROUP | WS_TABSTOP;
constexpr unsigned kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;
// Parameter, gamma and other number edits scroll sideways instead of refusing long input.
constexpr unsigned kNumberEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;
// Every edit in the table takes this extended style; the other controls pass 0.
constexpr unsigned kEditEx = WS_EX_CLIENTEDGE;

// Table order is not screen order. Row 5 is listed after row 4 but its slider sits at y 171,
// between row 2 (143) and row 3 (198), so the screen order is 1, 2, 5, 3, 4, 6. Each caption sits
// about 10 or 11 units above its edit and slider. Process at x 549 comes before Close at 501.
// Beside each curve-style check box, a 14-wide button at 581 ends at 595, and an R button at 596
// ends at 606.
const DialogControlRow kRows[] = {
    {IDC_TM_EYE_CATCHING, ControlKind::Button, "Eye Catching", 11, 17, 96, 10, kFirstRadio, 0},
    {IDC_TM_ULTRA_CONTRAST, ControlKind::Button, "Ultra-Contrast", 11, 29, 109, 10, kRadio, 0},
    {IDC_TM_SMOOTH_COMPRESSOR, ControlKind::Button, "Smooth Compressor", 11, 41, 79, 10, kRadio, 0},
    {IDC_TM_AUTO_ADAPTIVE, ControlKind::Button, "Auto-Adaptive", 11, 53, 61, 10, kRadio, 0},
    {IDC_TM_PHOTOGRAPHIC, ControlKind::Button, "Photographic", 11, 66, 58, 10, kRadio, 0},
    {IDC_TM_HUMAN_EYE, ControlKind::Button, "Human Eye", 11, 79, 53, 10, kRadio, 0},
    {IDOK, ControlKind::Button, "Process", 549, 298, 62, 14, kDefPushButton | WS_GROUP, 0},
    {IDCANCEL, ControlKind::Button, "Close", 501, 298, 45, 14, kPushButton, 0},
    {IDC_TM_PREVIEW, ControlKind::Static, "", 128, 6, 362, 257, kFrame, 0},
    {IDC_TM_ROW1_SLIDER, ControlKind::TrackBar, "", 38, 115, 84, 15, kTrackBar, 0},
    {IDC_TM_ROW1_EDIT, ControlKind::Edit, "", 11, 115, 24, 14, kNumberEdit, kEditEx},
    {IDC_TM_ROW1_CAPTION, ControlKind::Static, "", 11, 104, 104, 8, kLText, 0},
    {IDC_TM_ROW2_SLIDER, ControlKind::TrackBar, "", 38, 143, 84, 15, kTrackBar, 0},
    {IDC_TM_ROW2_EDIT, ControlKind::Edit, "", 11, 143, 24, 14, kNumberEdit, kEditEx},
    {IDC_TM_ROW2_CAPTION, ControlKind::Static, "", 11, 132, 104, 8, kLText, 0},
    {IDC_TM_ROW3_SLIDER, ControlKind::TrackBar, "", 38, 198, 84, 15, kTrackBar, 0},
    {IDC_TM_ROW3_EDIT, ControlKind::Edit, "", 11, 196, 24, 14, kNumberEdit, kEditEx},
    {IDC_TM_ROW3_CAPTION, ControlKind::Static, "", 11, 186, 99, 8, kLText, 0},
    {IDC_TM_METHOD_CAPTION, ControlKind::Static, "Method", 11, 6, 109, 8, kLText, 0},
    {IDC_GAMMA, ControlKind::TrackBar, "", 523, 31, 84, 15, kTrackBar, 0},
    {IDC_GAMMA_EDIT, ControlKind::Edit, "", 497, 32, 20, 14, kNumberEdit, kEditEx},
    {IDC_STATIC, ControlKind::Static, "Gamma", 497, 21, 25, 8, kLText, 0},
    {IDC_TM_CURVES_EDITOR, ControlKind::Static, "", 498, 65, 108, 50, kFrame, 0},
    {IDC_TM_EQUALIZER_EDITOR, ControlKind::Static, "", 498, 133, 108, 50, kFrame, 0},
    {IDC_TM_EQUALIZER, ControlKind::Button, "Color Equalizer", 499, 120, 80, 10, kCheck, 0},
    {IDC_TM_CURVES, ControlKind::Button, "Curves", 498, 51, 80, 10, kCheck, 0},
    {IDC_TM_SETTINGS_CAPTION, ControlKind::Static, "Settings", 12, 93, 95, 8, kLText, 0},
    {IDC_TM_QUICK, ControlKind::Button, "Quick", 129, 268, 30, 14, kPushButton, 0},
    {IDC_TM_RESET_METHOD, ControlKind::Button, "R", 110, 90, 12, 13, kPushButton, 0},
    {IDC_TM_ROW4_SLIDER, ControlKind::TrackBar, "", 38, 224, 84, 15, kTrackBar, 0},
    {IDC_TM_ROW4_EDIT, ControlKind::Edit, "", 11, 224, 24, 14, kNumberEdit, kEditEx},
    {IDC_TM_ROW4_CAPTION, ControlKind::Static, "", 11, 213, 104, 8, kLText, 0},
    {IDC_TM_FULL, ControlKind::Button, "Full", 194, 268, 30, 14, kPushButton, 0},
    {IDC_TM_FINE, ControlKind::Button, "2x Fine", 162, 268, 30, 14, kPushButton, 0},
    {IDC_TM_HUE_SHIFT, ControlKind::Button, "Hue Shift", 498, 187, 80, 10, kCheck, 0},
    {IDC_TM_HUE_SHIFT_EDITOR, ControlKind::Static, "", 498, 200, 108, 50, kFrame, 0},
    {IDC_TM_RESET_EQUALIZER, ControlKind::Button, "R", 596, 118, 10, 13, kPushButton, 0},
    {IDC_TM_RESET_HUE_SHIFT, ControlKind::Button, "R", 596, 186, 10, 13, kPushButton, 0},
    {IDC_TM_RESET_CURVES, ControlKind::Button, "R", 596, 50, 10, 13, kPushButton, 0},
    {IDC_TM_ROW5_SLIDER, ControlKind::TrackBar, "", 38, 171, 84, 15, kTrackBar, 0},
    {IDC_TM_ROW5_EDIT, ControlKind::Edit, "", 11, 169, 24, 14, kNumberEdit, kEditEx},
    {IDC_TM_ROW5_CAPTION, ControlKind::Static, "", 11, 159, 97, 8, kLText, 0},
    {IDC_TM_RESET_GAMMA, ControlKind::Button, "R", 596, 19, 10, 13, kPushButton, 0},
    {IDC_TM_OPEN_SAVED, ControlKind::Button, "Open Saved Image", 251, 298, 70, 14, kPushButton, 0},
    {IDC_TM_MEMORY_BAR, ControlKind::Static, "", 7, 299, 121, 11, kFrame, 0},
    {IDC_TM_FILTER, ControlKind::Button, "Filter: Color", 497, 4, 97, 14, kPushButton, 0},
    {IDC_TM_ROW6_SLIDER, ControlKind::TrackBar, "", 38, 251, 84, 15, kTrackBar, 0},
    {IDC_TM_ROW6_EDIT, ControlKind::Edit, "", 12, 251, 24, 14, kNumberEdit, kEditEx},
    {IDC_TM_ROW6_CAPTION, ControlKind::Static, "", 12, 240, 104, 8, kLText, 0},
    {IDC_TM_CLARITY, ControlKind::Button, "Add Clarity", 499, 255, 49, 10, kCheck, 0},
    {IDC_TM_DEHAZE, ControlKind::Button, "De-Haze", 555, 255, 44, 10, kCheck, 0},
    {IDC_TM_SAVE_SETTINGS, ControlKind::Button, "S", 132, 299, 11, 13, kPushButton, 0},
    {IDC_TM_LOAD_SETTINGS, ControlKind::Button, "L", 144, 299, 11, 13, kPushButton, 0},
    {IDC_TM_NR, ControlKind::Button, "NR", 499, 268, 25, 10, kCheck, 0},
    {IDC_TM_NR_OPTIONS, ControlKind::Button, ">", 522, 266, 11, 14, kPushButton, 0},
    {IDC_TM_MATCH_COLOR, ControlKind::Button, "Match Color", 355, 268, 50, 14, kPushButton, 0},
    {IDC_TM_MATCH_STRENGTH, ControlKind::TrackBar, "", 413, 267, 73, 15, kTrackBar, 0},
    {IDC_TM_EQUALIZER_SCALE, ControlKind::Button, "x1", 581, 118, 14, 13, kPushButton, 0},
    {IDC_TM_RANDOM_CURVE, ControlKind::Button, "..", 581, 50, 14, 13, kPushButton, 0},
    {IDC_TM_RANDOM_HUE, ControlKind::Button, "..", 581, 186, 14, 13, kPushButton, 0},
    {IDC_TM_PANO360, ControlKind::Button, "360 Pano", 555, 268, 47, 10, kCheck, 0},
    {IDC_TM_LIGHT_MASK_MENU, ControlKind::Button, ">", 110, 15, 11, 14, kPushButton, 0},
    {IDC_TM_VIVID_MENU, ControlKind::Button, ">", 111, 157, 11, 12, kPushButton, 0},
    {IDC_TM_ADD_TO_BATCH, ControlKind::Button, "Add to Batch", 383, 298, 53, 14, kPushButton, 0},
    {IDC_TM_VIEW_BATCH, ControlKind::Button, "View Batch", 331, 298, 50, 14, kPushButton, 0},
    {IDC_TM_KELVIN, ControlKind::Button, "Kelvin", 309, 268, 43, 14, kPushButton, 0},
    {IDC_TM_RESIZE, ControlKind::Button, "Resize...", 446, 298, 45, 14, kPushButton, 0},
    {IDC_TM_LIGHT_TUNER, ControlKind::Button, "Light Tuner", 261, 268, 45, 14, kPushButton, 0},
    {IDC_TM_BW_MIXER, ControlKind::Button, "S", 595, 4, 14, 14, kPushButton, 0},
};
}  // namespace

// The bottom band at y 298 ends at 312, seven units above the 319-high edge.
const DialogTemplate kDialogToneMapping = {IDD_TONEMAP, 617, 319, kPopupDialog, "Tone Mapping", kRows};
