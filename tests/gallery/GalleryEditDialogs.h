#pragma once
// Gallery pages of the Resize HDR and Sharpen HDR dialogs: one PNG per state into folder.
// Returns the number written, or -1 when a picture could not be saved.

class QString;

int GrabEditDialogPages(const QString& folder);
