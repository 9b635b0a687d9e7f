#pragma once
// Curve files (".wpr", "last.abp", "last.wp", "last.cp"): a little-endian int32 point count,
// then x and y of every point as IEEE doubles, no header.

#include "platform/archive/CurvePoints.h"
#include "platform/base/SafeFileWriter.h"

#include <string>
#include <vector>

// Reads and checks the whole file: 2 to kMaxCurveFilePoints points, exactly 4 + 16 n bytes,
// finite values within 0..1, x ascending. points changes only on success.
bool ReadCurveFile(const std::string& path, std::vector<CurvePoint>& points);
// Writes through a temporary beside the file; the old file stays when anything fails. The
// program's own "last.*" files refuse a link; a ".wpr" the user named follows it.
bool WriteCurveFile(const std::string& path, const std::vector<CurvePoint>& points, LinkRule links);
