#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// The B/W Channel Mixer panel, laid over the Tone Mapping dialog's preview: the weight picker,
// the Orton glow size, the channel presets and the live preview.
namespace {
constexpr unsigned kFrame = kChild | 0x7;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;

const DialogControlRow kRows[] = {
    {IDC_PANEL_CAPTION, ControlKind::Static, "B/W Channel Mixer", 4, 2, 110, 10, kLText, 0},
    {IDC_PANEL_PICKER, ControlKind::Static, "", 4, 14, 110, 110, kFrame, 0},
    {IDC_MIX_ORTON_LABEL, ControlKind::Static, "Orton", 4, 132, 22, 8, kLText, 0},
    {IDC_MIX_ORTON, ControlKind::TrackBar, "", 28, 130, 70, 15, kTrackBar, 0},
    {IDC_MIX_ORTON_RESET, ControlKind::Button, "R", 101, 130, 12, 13, kPushButton, 0},
    {IDC_PANEL_PREVIEW, ControlKind::Static, "", 120, 2, 238, 180, kFrame, 0},
    {IDC_PANEL_PRESETS_CAPTION, ControlKind::Static, "Channel Presets", 4, 186, 300, 10, kLText, 0},
    {IDC_PANEL_PRESETS, ControlKind::Static, "", 4, 198, 300, 55, kFrame, 0},
    {IDOK, ControlKind::Button, "Apply", 310, 238, 48, 14, kDefPushButton | WS_GROUP, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 310, 220, 48, 14, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
}  // namespace

const DialogTemplate kDialogBwMixer = {IDD_BW_MIXER, 362, 257, kChildDialog, "", kRows};
