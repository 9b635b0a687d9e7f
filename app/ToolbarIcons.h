#pragma once
// The program's own toolbar pictures, drawn rather than loaded.

#include <QIcon>

// A plain square for commands without a picture of their own.
QIcon ToolbarIcon(int commandId);
