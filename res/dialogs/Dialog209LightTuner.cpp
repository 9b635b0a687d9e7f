#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// The Light Tuner panel, laid over the Tone Mapping dialog's preview: the picker (strength
// across, radius up), the read-only values, the coverage presets and the live preview.
namespace {
constexpr unsigned kFrame = kChild | 0x7;
constexpr unsigned kReadOnlyEdit = kChild | ES_AUTOHSCROLL | ES_READONLY;

const DialogControlRow kRows[] = {
    {IDC_PANEL_CAPTION, ControlKind::Static, "Light Tuner", 4, 2, 110, 10, kLText, 0},
    {IDC_PANEL_PICKER, ControlKind::Static, "", 4, 14, 110, 110, kFrame, 0},
    {IDC_STATIC, ControlKind::Static, "Radius", 4, 132, 30, 8, kLText, 0},
    {IDC_LT_RADIUS, ControlKind::Edit, "", 36, 130, 26, 14, kReadOnlyEdit, WS_EX_CLIENTEDGE},
    {IDC_STATIC, ControlKind::Static, "Strength", 4, 150, 30, 8, kLText, 0},
    {IDC_LT_STRENGTH, ControlKind::Edit, "", 36, 148, 26, 14, kReadOnlyEdit, WS_EX_CLIENTEDGE},
    {IDC_PANEL_PREVIEW, ControlKind::Static, "", 120, 2, 238, 180, kFrame, 0},
    {IDC_PANEL_PRESETS_CAPTION, ControlKind::Static, "Light Coverage", 4, 186, 300, 10, kLText, 0},
    {IDC_PANEL_PRESETS, ControlKind::Static, "", 4, 198, 300, 55, kFrame, 0},
    {IDOK, ControlKind::Button, "Apply", 310, 238, 48, 14, kDefPushButton | WS_GROUP, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 310, 220, 48, 14, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
}  // namespace

const DialogTemplate kDialogLightTuner = {IDD_LIGHT_TUNER, 362, 257, kChildDialog, "", kRows};
