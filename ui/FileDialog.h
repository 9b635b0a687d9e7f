#pragma once
// Every file dialog of the program is one of these: Qt's own dialog (never the desktop's native
// one), in the skin's colours down to its drop-down lists and the name completer's list, with
// the program's names for its own file types in the Type column and columns sized to their
// contents.

#include <QFileDialog>
#include <QString>

class CFileDialog : public QFileDialog {
    Q_OBJECT

public:
    CFileDialog(QWidget* parent, const QString& caption, const QString& directory = QString(),
                const QString& filter = QString());
};
