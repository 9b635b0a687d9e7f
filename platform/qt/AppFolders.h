#pragma once
// Where the program keeps its files: read-only data shipped with it, data it writes, and a
// private temporary folder for this process.

#include <QString>

// share/halvora-hdr beside bin when installed, else the source tree's res/ (runs from a build).
QString ProgramDataFolder();
// QStandardPaths::AppDataLocation, created on first use; empty when it cannot be created.
QString WritableDataFolder();
// A folder only this user can enter (0700), made once per process and removed at exit; temporary
// files keep their given names inside it. Empty when it cannot be created.
QString PrivateTempFolder();
