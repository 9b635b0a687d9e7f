#pragma once
// The skin's colours for the dialogs Qt builds itself (file dialogs, the Customize sheet), in
// place of Qt's light default, so that they match the program; their lists and drop-down lists
// take them too.

#include <QPalette>

QPalette StandardDialogPalette();

class QWidget;

// Gives dialog the palette, and the drop-down lists of its combo boxes and the lists of its
// name completers too: they are windows of their own, to which a palette does not pass on.
void ApplyStandardDialogPalette(QWidget* dialog);
