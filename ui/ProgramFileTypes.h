#pragma once
// The names file dialogs give the program's own file types in their Type column, taken from
// the program's filter texts; the system would guess from the contents (a Radiance header reads
// as a subtitle file). Every other file keeps the system's name and icon.

#include <QFileIconProvider>

class CProgramFileTypes : public QFileIconProvider {
public:
    // Called from the file list's background thread too: a lookup in a fixed table.
    QString type(const QFileInfo& info) const override;
};

// The one provider every file dialog shares; a dialog does not own its provider.
CProgramFileTypes& ProgramFileTypes();
