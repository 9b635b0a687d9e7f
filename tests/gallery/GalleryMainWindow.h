#pragma once
// Screen pictures of the real main window in the program's theme: with its three panes docked,
// with a menu open, and with a pane floating. Needs a screen that can be grabbed as a whole
// (a virtual X server). Returns 0 when every picture was written.

class QString;

int GrabMainWindowScenes(const QString& folder, const QString& picture);
