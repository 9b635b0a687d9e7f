#pragma once
// The create dialog's gallery page: a real CCreateHdrDlg fed with files through the Add Images
// path, Guess EV when more than one EV is missing, the simulator, and with one file the
// single-image choice. Returns the exit code.

#include <QStringList>

int GrabCreatePage(const QString& folder, const QStringList& files);
