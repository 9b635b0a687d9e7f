#pragma once
// Gallery pages of the curve editor, the preview controls, the thumbnail grid and the
// open-file dialog with preview: one PNG per state into folder. Returns the number written,
// or -1 when a picture could not be saved.

class QString;

int GrabPreviewPages(const QString& folder);
