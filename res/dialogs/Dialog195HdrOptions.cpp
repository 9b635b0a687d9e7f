/*
 * Lays out HDR Options in three columns: exposure weighting at x 7, camera response at x 198, and
 * the preview at x 389. Both left columns share one pattern. Each has three radios with a two-line
 * hint under each, a scale or caption line, a 90-high curve frame, and a 6-high bar directly below
 * it. Only the weighting column adds Load, Save and a note line. The preview column adds a gamma
 * row, auto update and a calculate button, and OK and Cancel close the table.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// HDR Options: exposure weighting on the left, the inverted camera response in the middle,
// the merged and tone-mapped preview on the right.
namespace {
constexpr unsigned kBlackFrame = 0x7;
constexpr unsigned kRadio = kChild | BS_AUTORADIOBUTTON;
// Used only for Auto Update, which also gets WS_GROUP in its row.
constexpr unsigned kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;
constexpr unsigned kNumberEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr unsigned kCaption = kChild | SS_LEFT;
// kHint and kCaption give the same bits; the two names only mark which rows are hints and which
// are captions.
constexpr unsigned kHint = kChild | SS_LEFT;

// Radios sit at y 20, 49 and 78, each 29 apart. Each hint starts 11 below its radio and 10 units
// to the right, and is 16 high so two lines fit. In each column the first radio has WS_GROUP, and
// the first hint after the radios also has WS_GROUP, so the group holds exactly those three
// radios. Each curve frame spans 122 to 212, and its bar starts at 213, right under it. The
// preview column ends at 389 + 194 = 583, four units inside the 587 width.
const DialogControlRow kRows[] = {
    {IDC_HO_WEIGHTING_CAPTION, ControlKind::Static, "Exposure Weighting function", 7, 7, 183, 10, kCaption, 0},
    {IDC_HO_SMOOTHER, ControlKind::Button, "Smoother Output ", 12, 20, 150, 10, kRadio | WS_GROUP | WS_TABSTOP, 0},
    {IDC_HO_SHARPER, ControlKind::Button, "Sharper Output", 12, 49, 150, 10, kRadio, 0},
    {IDC_HO_WEIGHTING_CUSTOM, ControlKind::Button, "Custom", 12, 78, 150, 10, kRadio, 0},
    {IDC_STATIC, ControlKind::Static, "Good for mormal images, better hides misalignment", 22, 31, 168, 16, kHint | WS_GROUP, 0},
    {IDC_STATIC, ControlKind::Static, "Require better alignment (it shows more misaligned edges)", 22, 60, 168, 16,
     kHint, 0},
    {IDC_STATIC, ControlKind::Static, "If you are not sure what it is, use the two options above", 22, 89, 168, 16,
     kHint, 0},
    {IDC_HO_CURVE_SCALE, ControlKind::Static, "Under-exposed                 Exposed               Over-exposed", 7,
     110, 183, 10, kCaption | SS_NOPREFIX, 0},
    {IDC_HO_WEIGHTING_CURVE, ControlKind::Static, "", 7, 122, 183, 90, kChild | kBlackFrame, 0},
    {IDC_HO_WEIGHTING_BAR, ControlKind::Static, "", 7, 213, 183, 6, kChild, 0},
    {IDC_HO_LOAD, ControlKind::Button, "Load", 7, 222, 40, 14, kPushButton, 0},
    {IDC_HO_SAVE, ControlKind::Button, "Save", 50, 222, 40, 14, kPushButton, 0},
    {IDC_HO_CURVE_NOTE, ControlKind::Static, "", 95, 225, 286, 8, kHint | SS_NOPREFIX, 0},

    {IDC_HO_RESPONSE_CAPTION, ControlKind::Static, "Inverted Camera Response", 198, 7, 183, 10, kCaption, 0},
    {IDC_HO_NORMAL, ControlKind::Button, "Normal Camera", 203, 20, 150, 10, kRadio | WS_GROUP | WS_TABSTOP, 0},
    {IDC_HO_IDEAL, ControlKind::Button, "Ideal Camera", 203, 49, 150, 10, kRadio, 0},
    {IDC_HO_RESPONSE_CUSTOM, ControlKind::Button, "Custom", 203, 78, 150, 10, kRadio, 0},
    {IDC_STATIC, ControlKind::Static, "Typical Camera Response", 213, 31, 168, 16, kHint | WS_GROUP, 0},
    {IDC_STATIC, ControlKind::Static, "The camera has linear response curve", 213, 60, 168, 16, kHint, 0},
    {IDC_STATIC, ControlKind::Static, "If you are not sure, use the first option", 213, 89, 168, 16, kHint, 0},
    {IDC_HO_RESPONSE_CURVE_CAPTION, ControlKind::Static, "Inverted Camera Response Curve", 198, 110, 183, 10,
     kCaption | WS_GROUP, 0},
    {IDC_HO_RESPONSE_CURVE, ControlKind::Static, "", 198, 122, 183, 90, kChild | kBlackFrame, 0},
    {IDC_HO_RESPONSE_BAR, ControlKind::Static, "", 198, 213, 183, 6, kChild, 0},

    {IDC_HO_PREVIEW_CAPTION, ControlKind::Static, "Quick HDR Preview (Merged and Tonemapped)", 389, 7, 194, 10,
     kCaption, 0},
    {IDC_HO_PREVIEW, ControlKind::Static, "", 389, 20, 194, 142, kChild | kBlackFrame, 0},
    {IDC_STATIC, ControlKind::Static, "Preview shows crop from the center of previous screen", 389, 165, 194, 8,
     kHint, 0},
    {IDC_STATIC, ControlKind::Static, "Gamma", 389, 182, 25, 8, kLText, 0},
    {IDC_HO_GAMMA_EDIT, ControlKind::Edit, "", 416, 179, 26, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_HO_GAMMA, ControlKind::TrackBar, "", 446, 179, 137, 14, kTrackBar, 0},
    {IDC_HO_AUTO_UPDATE, ControlKind::Button, "Auto Update", 389, 198, 70, 10, kCheck | WS_GROUP, 0},
    {IDC_HO_CALCULATE, ControlKind::Button, "Calculate Preview", 503, 196, 80, 14, kPushButton, 0},
    {IDOK, ControlKind::Button, "OK", 475, 250, 52, 14, kDefPushButton, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 531, 250, 52, 14, kPushButton, 0},
};
}  // namespace

// OK and Cancel end at 264, five units above the 269-high edge.
const DialogTemplate kDialogHdrOptions = {IDD_HDR_OPTIONS, 587, 269, kPopupDialog, "HDR Options", kRows};
