/*
 * Gathers every dialog template into one fixed array and answers lookups by resource id with a
 * linear scan over it.
 */
#include "res/dialogs/DialogTemplates.h"

namespace {
// New templates are added here.
const DialogTemplate* const kTemplates[] = {
    &kDialogOpenPreview,
    &kDialogProgress,
    &kDialogMessageBox,
    &kDialogLongMessageBox,
    &kDialogQuickSteps,
    &kDialogFileSettings,
    &kDialogHelpPane,
    &kDialogToneMapping,
    &kDialogSample,
    &kDialogFinePreview,
    &kDialogNoiseReduction,
    &kDialogLightMask,
    &kDialogLightTuner,
    &kDialogBwMixer,
    &kDialogAbout,
    &kDialogResizeHdr,
    &kDialogSharpenHdr,
    &kDialogCreateHdr,
    &kDialogSingleImage,
    &kDialogAlign,
    &kDialogHdrOptions,
    &kDialogMatchColor,
    &kDialogBatchPanel,
    &kDialogNewBatchSet,
    &kDialogExportType,
};
}  // namespace

std::span<const DialogTemplate* const> AllDialogTemplates() { return kTemplates; }

// Returns the first entry in kTemplates whose id matches, so if two entries shared an id the
// earlier one would win. An id not in the list gives nullptr.
const DialogTemplate* FindDialogTemplate(int id)
{
    for (const DialogTemplate* dialog : kTemplates)
        if (dialog->id == id)
            return dialog;
    return nullptr;
}
