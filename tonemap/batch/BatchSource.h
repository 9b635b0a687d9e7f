#pragma once
// What batch sets and items do to a tone-mapping engine, with or without a window: the Tone
// Mapping dialog and "halvora-bench batch" both go through these. The 360-pano state
// (m_bPano360, m_nPanoExtension) lives on the engine beside the source it widens.

#include "tonemap/batch/BatchFolderLock.h"
#include "tonemap/batch/BatchItemFile.h"
#include "tonemap/batch/BatchSetFile.h"

#include <memory>
#include <string>

class CBitmapImage;
class CHdrImage;
class CToneMapEngine;

// Writes "S.batch" for the engine's source: in pseudo-HDR mode the picture (16-bit when the
// engine has one) narrowed back by the pano extension on a copy; otherwise the stored ".krv"
// path, and the HDR source, unwidened, to "S.krv". The stored paths are those of finalSetFile,
// the set file this one becomes (setFile itself when empty). False when a file cannot be written.
bool WriteBatchSet(const CToneMapEngine& engine, const std::string& setFile, const std::string& finalSetFile = {});

// A set's files as the engine would write them at one moment: a write tried again later writes
// what was asked for then, whatever the engine holds by that time.
struct BatchSetContent {
    BatchSetRecord record;  // the mode, and a pseudo-HDR set's picture
    std::shared_ptr<const CHdrImage> source;  // an HDR set's source, unwidened
};
// False when the engine has no source or memory ran out.
bool CaptureBatchSet(const CToneMapEngine& engine, BatchSetContent& content);
// WriteBatchSet from what was captured.
bool WriteBatchSet(const BatchSetContent& content, const std::string& setFile, const std::string& finalSetFile = {});
// Whether the engine's source is still what was captured (pixel for pixel).
bool EngineHoldsBatchSet(const CToneMapEngine& engine, const BatchSetContent& content);
// Reads the set; only when everything read does it replace the engine's source: mode 1 the
// picture (pseudo-HDR on), mode 0 "S.krv" beside the set file (a regular file only) into hdr
// (pseudo-HDR off; fails when hdr is null). Any pano widening is undone first and the working
// copies are cleared. False (nothing changed) with the reason.
// A stage left unsettled beside the set is named as the reason when the set cannot be read.
// The recovery before the read waits for the folder as told. With folderBusy, a folder another
// program is changing is not read: false, the lock named in reason, and *folderBusy set.
bool LoadBatchSet(CToneMapEngine& engine, CHdrImage* hdr, const std::string& setFile, std::string& reason,
                  BatchFolderWait wait = BatchFolderWait::kAwhile, bool* folderBusy = nullptr);

// The engine's settings (callers store the rows first) and the preview's thumbnail as an item.
BatchItemRecord CaptureBatchItem(const CToneMapEngine& engine, const CBitmapImage& preview);
// Refuses an item whose pano extension is neither 0 nor the unwidened source width / 4; else
// undoes the widening, applies noise reduction, Kelvin and the stream, and widens the source
// again (width / 4) for an item with 360 Pano on and an extension above 0. No render.
// False (nothing applied) with the reason.
bool ApplyBatchItem(CToneMapEngine& engine, const BatchItemRecord& item, std::string& reason);
