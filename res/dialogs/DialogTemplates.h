#pragma once
// Every dialog template of the program.

#include "platform/qt/DialogTemplate.h"

#include <span>

extern const DialogTemplate kDialogOpenPreview;  // IDD_OPEN_PREVIEW
extern const DialogTemplate kDialogProgress;    // IDD_PROGRESS
extern const DialogTemplate kDialogMessageBox;  // IDD_MESSAGEBOX
extern const DialogTemplate kDialogLongMessageBox;  // IDD_MESSAGEBOX_LONG
extern const DialogTemplate kDialogQuickSteps;   // IDD_QUICK_STEPS
extern const DialogTemplate kDialogFileSettings; // IDD_FILE_SETTINGS
extern const DialogTemplate kDialogHelpPane;     // IDD_HELP_PANE
extern const DialogTemplate kDialogToneMapping;  // IDD_TONEMAP
extern const DialogTemplate kDialogSample;       // IDD_SAMPLE
extern const DialogTemplate kDialogFinePreview;  // IDD_FINE_PREVIEW
extern const DialogTemplate kDialogNoiseReduction;  // IDD_NOISE_REDUCTION
extern const DialogTemplate kDialogLightMask;  // IDD_LIGHT_MASK
extern const DialogTemplate kDialogLightTuner;  // IDD_LIGHT_TUNER
extern const DialogTemplate kDialogBwMixer;  // IDD_BW_MIXER
extern const DialogTemplate kDialogAbout;        // IDD_ABOUTBOX
extern const DialogTemplate kDialogResizeHdr;    // IDD_RESIZE_HDR
extern const DialogTemplate kDialogSharpenHdr;   // IDD_SHARPEN_HDR
extern const DialogTemplate kDialogCreateHdr;    // IDD_CREATE_HDR
extern const DialogTemplate kDialogSingleImage;  // IDD_SINGLE_IMAGE
extern const DialogTemplate kDialogAlign;        // IDD_ALIGN
extern const DialogTemplate kDialogHdrOptions;   // IDD_HDR_OPTIONS
extern const DialogTemplate kDialogMatchColor;   // IDD_MATCH_PRESET
extern const DialogTemplate kDialogBatchPanel;   // IDD_BATCH_PANEL
extern const DialogTemplate kDialogNewBatchSet;  // IDD_NEW_BATCH_SET
extern const DialogTemplate kDialogExportType;   // IDD_EXPORT_TYPE

// All templates, for lookups and for the layout test that checks each of them.
std::span<const DialogTemplate* const> AllDialogTemplates();
// The template with that id, or null.
const DialogTemplate* FindDialogTemplate(int id);
