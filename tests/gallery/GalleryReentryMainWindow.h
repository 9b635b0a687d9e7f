#pragma once
// Rows of --bench-reentry for keys typed into the main window during Resize HDR: 2,000 keys (a
// key held down through a long render autorepeats about so much) are delivered with the window
// painting all along, and Ctrl+S, a typed name and Return save under that name, as live.

#include "ReentryTable.h"

#include <QString>

ReentryOutcome KeysHeldThroughResize(const QString& folder);
ReentryOutcome SaveNameTypedDuringResize(const QString& folder);
