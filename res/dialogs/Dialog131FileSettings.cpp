/*
 * Describes the File Properties pane as one table stacked in a single column that is 145 units
 * wide. The pane runs top to bottom: slice preview, EV slider, tone preview, exposure and gamma
 * rows, curve frame, and then the info box. In each setting row the edit sits at x 45 and the
 * slider at x 69 on the same y, and the label fills the space up to the edit.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

// The File Properties pane: two preview frames with their sliders, the curve placeholder and
// the header information.
namespace {
// These style values are raw numbers, combined with kChild below rather than used alone.
constexpr unsigned kBlackRect = 0x4;
constexpr unsigned kBlackFrame = 0x7;
constexpr unsigned kNotify = 0x100;
constexpr unsigned kAutoVScroll = 0x40;
// Both preview frames share this one combined style, so changing it changes both.
constexpr unsigned kPreviewFrame = kChild | kNotify | kBlackRect;
constexpr unsigned kTrackBar = kChild | WS_TABSTOP;
// Only the two number edits use this; the read-only info box builds its own style inline.
constexpr unsigned kNumberEdit = kChild | WS_TABSTOP | ES_AUTOHSCROLL;

// The rows run top to bottom. The info box starts at 352 and is 31 high, so it ends at 383, which
// leaves a 7-unit margin in the 390-high pane.
const DialogControlRow kRows[] = {
    {IDC_FS_PREVIEW_CAPTION, ControlKind::Static, "HDRI Preview", 7, 3, 143, 8, kLText, 0},
    {IDC_FS_SLICE_PREVIEW, ControlKind::Static, "", 7, 12, 145, 101, kPreviewFrame, 0},
    // Labels wider than the classic layout, up to their neighbours: the substitute font would
    // cut "Shift" and "Exposure" short.
    {IDC_STATIC, ControlKind::Static, "Slice EV Shift", 7, 119, 60, 8, kLText, 0},
    {IDC_FS_SLICE, ControlKind::TrackBar, "", 69, 116, 83, 14, kTrackBar, 0},
    {IDC_FS_TONE_CAPTION, ControlKind::Static, "Simple Tone Mapping", 7, 135, 143, 8, kLText, 0},
    {IDC_FS_TONE_PREVIEW, ControlKind::Static, "", 7, 146, 145, 101, kPreviewFrame, 0},
    {IDC_STATIC, ControlKind::Static, "Exposure", 7, 254, 37, 8, kLText, 0},
    {IDC_FS_EXPOSURE_EDIT, ControlKind::Edit, "", 45, 252, 19, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_FS_EXPOSURE, ControlKind::TrackBar, "", 69, 252, 83, 14, kTrackBar, 0},
    {IDC_STATIC, ControlKind::Static, "Gamma", 7, 272, 25, 8, kLText, 0},
    {IDC_FS_GAMMA_EDIT, ControlKind::Edit, "", 45, 270, 19, 14, kNumberEdit, WS_EX_CLIENTEDGE},
    {IDC_FS_GAMMA, ControlKind::TrackBar, "", 69, 270, 83, 14, kTrackBar, 0},
    {IDC_FS_CURVE, ControlKind::Static, "", 7, 291, 145, 46, kChild | kBlackFrame, 0},
    {IDC_FS_INFO_CAPTION, ControlKind::Static, "HDRI File Info", 7, 340, 143, 8, kLText, 0},
    {IDC_FS_INFO, ControlKind::Edit, "", 7, 352, 145, 31, kChild | ES_MULTILINE | kAutoVScroll | ES_READONLY,
     WS_EX_CLIENTEDGE},
};
}  // namespace

const DialogTemplate kDialogFileSettings = {IDD_FILE_SETTINGS, 159, 390, kChildDialog, "", kRows};
