/*
 * Lays out the store-as-preset dialog: a caption line, a framed 80 by 47 preview beside the name
 * edit, and then OK and Cancel.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// "Match Color": the reference thumbnail (120 x 76 pixels) left, the profile's name right.
namespace {
constexpr unsigned kBlackFrame = 0x7;
constexpr unsigned kNameEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;

// The name edit spans 95 to 213, and Cancel ends at 163 + 50 = 213, so both share a right edge 7
// units inside the 220 width.
const DialogControlRow kRows[] = {
    {IDC_STATIC, ControlKind::Static, "Store Current Match File as a Permanent Preset:", 7, 7, 206, 8, kLText, 0},
    {IDC_MP_PREVIEW, ControlKind::Static, "", 7, 19, 80, 47, kChild | kBlackFrame, 0},
    {IDC_MP_NAME, ControlKind::Edit, "", 95, 19, 118, 14, kNameEdit, WS_EX_CLIENTEDGE},
    {IDOK, ControlKind::Button, "OK", 109, 72, 50, 14, kDefPushButton, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 163, 72, 50, 14, kPushButton, 0},
};
}  // namespace

const DialogTemplate kDialogMatchColor = {IDD_MATCH_PRESET, 220, 92, kPopupDialog, "Match Color", kRows};
