#pragma once
// The one rule for the name a save dialog writes. The dialog asks about replacing the file under
// this name, and the caller writes exactly what the dialog returned, so the question always
// names the file that is written.

#include <string>

// A name with an extension is kept as typed. A name without one ("out", or "out." whose dot
// ends it) gets "." + filterExtension in place of its trailing dots. An empty filterExtension
// leaves every name as typed. Folders in the path are never looked at.
std::string FinalSaveName(const std::string& typedPath, const std::string& filterExtension);
