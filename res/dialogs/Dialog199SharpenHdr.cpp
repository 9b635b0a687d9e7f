/*
 * Lays out the sharpen dialog: a framed preview with X and Y pan sliders under it, and to its
 * right four rows of label, number edit and slider. Cancel and OK close the table at the bottom
 * right.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// Sharpen HDR: a 1:1 preview with two pan sliders and four label/edit/slider rows, whose
// labels and title the dialog sets at run time.
namespace {
constexpr unsigned kBlackFrame = 0x7;
constexpr unsigned kNumberEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;
// All four row labels start with this one shared text, and the table's title is just "HDR".
constexpr const char* kRowLabel = "Noise Reduction Amount";

// The first three rows step by 32 (7, 39, 71), and the fourth sits at 105. In each row the edit
// spans 201 to 235 and the slider 241 to 346, seven units inside the 353 width. The pan sliders
// split the preview's width: X from 21 to 100, Y from 114 to 193. Cancel carries WS_GROUP, which
// closes the group the row controls fall in.
const DialogControlRow kRows[] = {
    {IDC_SHARPEN_PREVIEW, ControlKind::Static, "", 13, 8, 178, 132, kChild | kBlackFrame, 0},
    {IDC_STATIC, ControlKind::Static, "X", 13, 147, 8, 8, kLText, 0},
    {IDC_SHARPEN_PAN_X, ControlKind::TrackBar, "", 21, 144, 79, 15, kTrackBar, 0},
    {IDC_STATIC, ControlKind::Static, "Y", 105, 147, 8, 8, kLText, 0},
    {IDC_SHARPEN_PAN_Y, ControlKind::TrackBar, "", 114, 144, 79, 15, kTrackBar, 0},
    {IDC_SHARPEN_AMOUNT_LABEL, ControlKind::Static, kRowLabel, 201, 7, 104, 8, kLText, 0},
    {IDC_SHARPEN_AMOUNT_EDIT, ControlKind::Edit, "", 201, 18, 34, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_SHARPEN_AMOUNT, ControlKind::TrackBar, "", 241, 18, 105, 15, kTrackBar, 0},
    {IDC_SHARPEN_RADIUS_LABEL, ControlKind::Static, kRowLabel, 201, 39, 104, 8, kLText, 0},
    {IDC_SHARPEN_RADIUS_EDIT, ControlKind::Edit, "", 201, 50, 34, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_SHARPEN_RADIUS, ControlKind::TrackBar, "", 241, 50, 105, 15, kTrackBar, 0},
    {IDC_SHARPEN_ROW3_LABEL, ControlKind::Static, kRowLabel, 201, 71, 104, 8, kLText, 0},
    {IDC_SHARPEN_ROW3_EDIT, ControlKind::Edit, "", 201, 82, 34, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_SHARPEN_ROW3, ControlKind::TrackBar, "", 241, 82, 105, 15, kTrackBar, 0},
    {IDC_SHARPEN_ROW4_LABEL, ControlKind::Static, kRowLabel, 201, 105, 104, 8, kLText, 0},
    {IDC_SHARPEN_ROW4_EDIT, ControlKind::Edit, "", 201, 116, 34, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_SHARPEN_ROW4, ControlKind::TrackBar, "", 241, 116, 105, 15, kTrackBar, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 239, 170, 50, 14, kPushButton | WS_GROUP, 0},
    {IDOK, ControlKind::Button, "OK", 296, 170, 50, 14, kDefPushButton, 0},
};
}  // namespace

const DialogTemplate kDialogSharpenHdr = {IDD_SHARPEN_HDR, 353, 191, kPopupDialog, "HDR", kRows};
