#pragma once
// The --bench-reentry row of a press held through long work and released after it: the main
// window's toolbar Tone Map button pressed during Resize HDR (picked from its menu) and
// released once the resize is over must open the Tone Mapping dialog, as the same click would
// live. On X the mouse is the real one (see GalleryRealMouse.h); offscreen, Qt's window-system
// events.

#include "ReentryTable.h"

#include <QString>

ReentryOutcome ToolbarPressReleasedAfterResize(const QString& folder);
