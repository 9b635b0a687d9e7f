/*
 * Plain string constants, one inline object per name across all files, passed to CProfile as
 * section and entry; the code reads and writes only the strings.
 */
#pragma once
// Every section and value name of the settings profile, spelled as stored.

namespace ProfileKeys {

// Sections.
inline constexpr const char* kSettings = "Settings";
// Each section string becomes a settings group, so changing one leaves values stored under the old
// group unread.
inline constexpr const char* kDocument = "Document";
inline constexpr const char* kFrame = "Frame";
inline constexpr const char* kOption = "Option";
inline constexpr const char* kEff = "Eff";
inline constexpr const char* kBatch = "Batch";
// The space is part of the stored name.
inline constexpr const char* kRecentFileList = "Recent File List";
inline constexpr const char* kCommandBars = "CommandBars";
inline constexpr const char* kDockingPaneLayouts = "DockingPaneLayouts";

// "Settings".
inline constexpr const char* kSaveType = "savetype";
// Several constant names differ from their stored spelling and case; only the string in quotes
// reaches the store, so that is what must not change.
inline constexpr const char* kSavePath = "savepath";
inline constexpr const char* kLayoutSave = "Layoutsave";
inline constexpr const char* kSharper = "Sharper";
inline constexpr const char* kResponse = "Response";
inline constexpr const char* kAutoUpNew = "AutoupNew";
inline constexpr const char* kToneSim = "ToneSim";
inline constexpr const char* kAddImg = "AddImg";
inline constexpr const char* kJpgQuality = "JPGq";
inline constexpr const char* kJpgEs = "JPGES";
inline constexpr const char* kClarity = "Clarity";
inline constexpr const char* kHaze = "Haze";
inline constexpr const char* kDenoise = "Denoise";
inline constexpr const char* kDenoiseValue = "DenoiseV";
inline constexpr const char* kProbeC = "ProbeC";

// "Document" ("Path" is also "Batch"'s folder).
inline constexpr const char* kPath = "Path";
// Its case differs from kPath's, and both are kept exactly as stored.
inline constexpr const char* kOutPath = "outPath";

// "Frame": the window placement.
inline constexpr const char* kStatus = "Status";
// The placement is kept as four separate entries of this section.
inline constexpr const char* kTop = "Top";
inline constexpr const char* kLeft = "Left";
inline constexpr const char* kBottom = "Bottom";
inline constexpr const char* kRight = "Right";

// "Option".
inline constexpr const char* kAutoUpdateP = "AutoUpdateP";

// "Eff".
inline constexpr const char* kSharpAmount = "SharpAm";
inline constexpr const char* kSharpRadius = "SharpRad";

// "Batch".
inline constexpr const char* kRemoveProcess = "RemoveProcess";

// "Recent File List": "File1" .. "File4".
inline constexpr const char* kRecentFileFormat = "File%d";

// Pane layouts stored under kDockingPaneLayouts.
inline constexpr const char* kLayoutDefault = "Default";
inline constexpr const char* kLayoutNormal = "NormalLayout";

}  // namespace ProfileKeys
