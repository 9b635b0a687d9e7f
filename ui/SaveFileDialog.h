#pragma once
// The program's save dialog: Qt's file dialog, whose own replace question is an unskinned box
// asked before the program's extension rule ran. This one applies the rule first (the selected
// filter's extension on a name without one) and asks in the program's message box about the
// file that will really be written.

#include "ui/FileDialog.h"

#include <QString>

#include <string>
#include <vector>

class QFileInfo;

// "JPG File (*.jpg)" -> "jpg"; "" when the filter's first pattern names no single extension.
QString NameFilterExtension(const QString& nameFilter);

class CSaveFileDialog : public CFileDialog {
    Q_OBJECT

public:
    CSaveFileDialog(QWidget* parent, const QString& caption, const QString& directory = QString(),
                    const QString& filter = QString());

    // The file to write once the dialog was accepted: the typed name after the extension rule.
    QString FinalPath() const { return m_finalPath; }

    // Shows the name the program proposes. A name with a dot of its own ("desk.ev-2") takes the
    // selected type's extension, which the extension rule would otherwise never add.
    void SelectProposedName(const QString& name);

    // The open bracket's pictures: replacing one of them is asked in words of its own.
    void SetSourcePictures(const std::vector<std::string>& paths) { m_sourcePictures = paths; }

public slots:
    void accept() override;

private:
    // The name the dialog would write for what is typed now, under the selected filter.
    QString FinalPathForTyped() const;

    // Yes when the user agrees to replace target; the question's default is No.
    bool ConfirmReplace(const QFileInfo& target) const;

    QString m_finalPath;
    std::vector<std::string> m_sourcePictures;
};
