#pragma once
// Where the program keeps its files: read-only data shipped with it and data it writes.
// Temporary files go to GetTempFolder() (platform/base/TempFolder.h), private to the process.

#include <QString>

// share/halvora-hdr beside bin when installed, else the source tree's res/ (runs from a build).
QString ProgramDataFolder();
// QStandardPaths::AppDataLocation, created on first use; empty when it cannot be created.
QString WritableDataFolder();
