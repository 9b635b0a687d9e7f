#pragma once
// A save dialog that adds an extension to a name typed without one must add it before it asks
// whether to replace an existing file, or the question is asked for a name that is not the
// one written. Qt adds the default suffix before asking; this keeps that suffix the extension
// of the filter the user has chosen.

#include <QString>

class QFileDialog;

// "JPG File (*.jpg)" -> "jpg"; "" when the filter's first pattern names no single extension.
QString NameFilterExtension(const QString& nameFilter);

// Makes the selected filter's extension the dialog's default suffix, now and on every change
// of filter.
void AddSelectedFilterExtension(QFileDialog& dialog);
