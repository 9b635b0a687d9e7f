#pragma once
// ".krs" files: one settings stream and nothing else.

#include "platform/archive/ToneSettings.h"

#include <string>

// Larger than any stream the program writes (three curves of the most points, the longest path).
inline constexpr std::size_t kMaxToneSettingsFileBytes = 1u << 20;

// Reads and checks the whole file; settings change only on success, reason says why not.
bool ReadToneSettingsFile(const std::string& path, ToneSettings& settings, std::string& reason);
// Writes through a temporary beside the file; the old file stays when anything fails.
bool WriteToneSettingsFile(const std::string& path, const ToneSettings& settings);
