/*
 * Describes the Align Files dialog as one table of rows. The large work area comes first, with
 * zoom, view-mode, pan and corner buttons beneath it. Next comes the right-hand column, split by
 * blank lines into auto alignment, manual offsets and angle, pin warping, mask tools, and export
 * and option buttons. OK and Cancel come last. The right column starts at x 441. Its captions, the
 * reset buttons, the last pin button and Cancel all end at 606, seven units inside the 613 width.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// Align Files: the work area on the left with the zoom, view and pan row under it; automatic
// and manual alignment, pins, the anti-ghosting mask and export on the right.
namespace {
// A raw static style value, used only for the work area frame.
constexpr unsigned kBlackFrame = 0x7;
// Auto check boxes with tab stops; Movement adds WS_GROUP on top of this to start its group.
constexpr unsigned kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;
constexpr unsigned kNumberEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;
// Only kChild and WS_TABSTOP, so the pairs list gets no list-box style bits from this constant;
// its sunken edge comes from the extended style in its row.
constexpr unsigned kListBox = kChild | WS_TABSTOP;
// A plain left-aligned static, used for the section captions.
constexpr unsigned kCaption = kChild | SS_LEFT;

// The work area ends at 7 + 427 = 434, leaving 7 units before the right column at 441. The
// one-letter X and Y labels sit at y 311 to centre 8-high text on 14-high controls at 308: 308 +
// (14 - 8) / 2 = 311. The offset and angle rows step by 16 (117, 133, 149). Each row puts its
// edit, slider and reset button at 479, 510 and 589. The two mask captions both cover 441,216 to
// 606,226 and differ only in alignment, left or centred. The brush text is 16 high to hold its two
// 8-unit lines.
const DialogControlRow kRows[] = {
    {IDC_AL_WORK_AREA, ControlKind::Static, "", 7, 7, 427, 296, kChild | kBlackFrame, 0},
    {IDC_AL_ZOOM1, ControlKind::Button, "1x", 7, 308, 18, 14, kPushButton, 0},
    {IDC_AL_ZOOM2, ControlKind::Button, "2x", 27, 308, 18, 14, kPushButton, 0},
    {IDC_AL_MIX, ControlKind::Button, "Mix", 51, 308, 24, 14, kPushButton, 0},
    {IDC_AL_DIFF, ControlKind::Button, "Diff", 77, 308, 24, 14, kPushButton, 0},
    {IDC_STATIC, ControlKind::Static, "X", 107, 311, 7, 8, kLText, 0},
    {IDC_AL_VIEW_X, ControlKind::TrackBar, "", 116, 308, 80, 14, kTrackBar, 0},
    {IDC_STATIC, ControlKind::Static, "Y", 202, 311, 7, 8, kLText, 0},
    {IDC_AL_VIEW_Y, ControlKind::TrackBar, "", 211, 308, 80, 14, kTrackBar, 0},
    {IDC_AL_VIEW_CENTRE, ControlKind::Button, "Center", 297, 308, 30, 14, kPushButton, 0},
    {IDC_AL_VIEW_LT, ControlKind::Button, "LT", 330, 308, 22, 14, kPushButton, 0},
    {IDC_AL_VIEW_RT, ControlKind::Button, "RT", 354, 308, 22, 14, kPushButton, 0},
    {IDC_AL_VIEW_LB, ControlKind::Button, "LB", 378, 308, 22, 14, kPushButton, 0},
    {IDC_AL_VIEW_RB, ControlKind::Button, "RB", 402, 308, 22, 14, kPushButton, 0},

    {IDC_AL_AUTO_CAPTION, ControlKind::Static, "Auto Align", 441, 7, 165, 10, kCaption, 0},
    {IDC_AL_MOVEMENT, ControlKind::Button, "Movement", 445, 21, 60, 10, kCheck | WS_GROUP, 0},
    {IDC_AL_ROTATION, ControlKind::Button, "Rotation", 512, 21, 60, 10, kCheck, 0},
    {IDC_AL_ALIGN_VIEW, ControlKind::Button, "Align View", 445, 35, 60, 14, kPushButton, 0},
    {IDC_AL_AUTO_BRIGHTNESS, ControlKind::Button, "Auto Brightness", 512, 37, 90, 10, kCheck, 0},

    {IDC_AL_MANUAL_CAPTION, ControlKind::Static, "Manual Align", 441, 56, 165, 10, kCaption, 0},
    {IDC_AL_PAIRS, ControlKind::ListBox, "", 441, 69, 165, 44, kListBox, WS_EX_CLIENTEDGE},
    {IDC_STATIC, ControlKind::Static, "X Offset", 441, 120, 36, 8, kLText, 0},
    {IDC_AL_OFFSET_X_EDIT, ControlKind::Edit, "", 479, 117, 28, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_AL_OFFSET_X, ControlKind::TrackBar, "", 510, 117, 76, 14, kTrackBar, 0},
    {IDC_AL_RESET_X, ControlKind::Button, "0", 589, 117, 17, 14, kPushButton, 0},
    {IDC_STATIC, ControlKind::Static, "Y Offset", 441, 136, 36, 8, kLText, 0},
    {IDC_AL_OFFSET_Y_EDIT, ControlKind::Edit, "", 479, 133, 28, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_AL_OFFSET_Y, ControlKind::TrackBar, "", 510, 133, 76, 14, kTrackBar, 0},
    {IDC_AL_RESET_Y, ControlKind::Button, "0", 589, 133, 17, 14, kPushButton, 0},
    {IDC_STATIC, ControlKind::Static, "Angle", 441, 152, 36, 8, kLText, 0},
    {IDC_AL_ANGLE_EDIT, ControlKind::Edit, "", 479, 149, 28, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_AL_ANGLE, ControlKind::TrackBar, "", 510, 149, 76, 14, kTrackBar, 0},
    {IDC_AL_RESET_ANGLE, ControlKind::Button, "0.0", 589, 149, 17, 14, kPushButton, 0},
    {IDC_AL_CENTRE_TEXT, ControlKind::Static, "C:0,0", 441, 169, 60, 8, kLText, 0},
    {IDC_AL_SET_CENTRE, ControlKind::Button, "Set", 510, 166, 30, 14, kPushButton, 0},
    {IDC_AL_ADD_LINE, ControlKind::Button, "+V", 543, 166, 30, 14, kPushButton, 0},
    {IDC_AL_CLEAR_LINES, ControlKind::Button, "-V", 576, 166, 30, 14, kPushButton, 0},

    {IDC_AL_PIN_CAPTION, ControlKind::Static, "Pin Warping mode", 441, 185, 165, 8, kLText, 0},
    {IDC_AL_ADD_PIN, ControlKind::Button, "Add Pin", 441, 196, 40, 14, kPushButton, 0},
    {IDC_AL_DELETE_PIN, ControlKind::Button, "Delete Pin", 484, 196, 44, 14, kPushButton, 0},
    {IDC_AL_DELETE_ALL_PINS, ControlKind::Button, "Delete All", 531, 196, 42, 14, kPushButton, 0},
    {IDC_AL_PREV_PIN, ControlKind::Button, "<", 576, 196, 14, 14, kPushButton, 0},
    {IDC_AL_NEXT_PIN, ControlKind::Button, ">", 592, 196, 14, 14, kPushButton, 0},

    // The two captions share their place: one shows while no mask tool is active, one while it is.
    {IDC_AL_MASK_CAPTION, ControlKind::Static, "Anti-Ghosting Mask", 441, 216, 165, 10, kCaption, 0},
    {IDC_AL_MASK_CAPTION_ACTIVE, ControlKind::Static, "Anti-Ghosting Mask", 441, 216, 165, 10, kChild | SS_CENTER, 0},
    {IDC_AL_MASK_PAINT, ControlKind::Button, "Paint", 441, 229, 38, 14, kPushButton, 0},
    {IDC_AL_MASK_ERASE, ControlKind::Button, "Erase", 482, 229, 38, 14, kPushButton, 0},
    {IDC_AL_MASK_CLEAR, ControlKind::Button, "Clear", 523, 229, 38, 14, kPushButton, 0},
    {IDC_AL_MASK_BLUR, ControlKind::Button, "Blur", 564, 229, 42, 14, kPushButton, 0},
    {IDC_AL_MASK_FINISH, ControlKind::Button, "Finish", 441, 246, 38, 14, kPushButton, 0},
    {IDC_AL_BRUSH, ControlKind::TrackBar, "", 482, 246, 92, 14, kTrackBar, 0},
    {IDC_AL_BRUSH_TEXT, ControlKind::Static, "Brush\nSize", 578, 245, 28, 16, kLText, 0},

    {IDC_AL_EXPORT, ControlKind::Button, "Export Aligned Image", 441, 268, 90, 14, kPushButton, 0},
    {IDC_AL_ADVANCED, ControlKind::Button, "Advanced Options", 441, 288, 80, 14, kPushButton, 0},
    {IDC_AL_QUICK_PREVIEW, ControlKind::Button, "Quick Preview", 526, 288, 80, 14, kPushButton, 0},
    {IDOK, ControlKind::Button, "OK", 498, 330, 52, 14, kDefPushButton, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 554, 330, 52, 14, kPushButton, 0},
};
}  // namespace

// The pan row ends at 322 and OK and Cancel end at 344, six units above the bottom of the 350-high
// dialog.
const DialogTemplate kDialogAlign = {IDD_ALIGN, 613, 350, kPopupDialog, "Align Files", kRows};
