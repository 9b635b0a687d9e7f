#pragma once
// The Align Files page: the pictures loaded as the creation workflow loads them, a real Align
// Files dialog run through its initial alignment, the pair fields, the Diff view, the HDR
// Options dialog and the Quick Preview, then OK. Returns the program's exit code.

#include <QString>
#include <QStringList>

int GrabAlignPages(const QString& folder, const QString& evs, const QStringList& files);
