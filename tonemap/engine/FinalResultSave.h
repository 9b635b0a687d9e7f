#pragma once
// Saving the last final render, as "Process", "Full" and the batch run do: the 360-pano seam
// blended on a copy, 16-bit TIFF or an 8-bit picture by the name, through a temporary and a
// rename. The dialog adds its captions and messages around it.

#include <string>

#include "platform/base/SafeFileWriter.h"

class CToneMapEngine;

enum class FinalSaveResult { kSaved, kReadOnly, kNoMemory, kFailed };

// kReadOnly when the existing file is write-protected (nothing written). A batch output is the
// program's own name and never follows a link; a name the user chose does.
FinalSaveResult SaveFinalResult(CToneMapEngine& engine, const std::string& path, LinkRule links = LinkRule::kFollow);
// The file exists and may not be written (see IsWriteProtected).
bool IsReadOnlyResultFile(const std::string& path);
// A save of the current result blends the seam: "360 Pano" on and an extension narrower than it.
bool SaveBlendsPanoSeam(const CToneMapEngine& engine);
