#pragma once
// Qt's own file dialog starts its detail columns at a fixed width, which cuts sizes and dates
// ("35….MiB", "Da"). This sizes them to their content whenever a folder's list has loaded, and
// keeps the dialog centred over the window it was opened from.

class QFileDialog;

void SizeFileDialogColumnsToContent(QFileDialog* dialog);
