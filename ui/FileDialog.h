#pragma once
// Every file dialog of the program is one of these: Qt's own dialog (never the desktop's native
// one), in the skin's colours down to its drop-down lists and the name completer's list, with
// the program's names for its own file types in the Type column and columns sized to their
// contents. A pattern typed in the name box ("desk_ev*.jpg") filters the list until another
// type is chosen; a folder typed there is opened, and the completer's list closes with it. An
// open dialog told to open a file that is not there says so in the program's own message box.

#include <QFileDialog>
#include <QString>

class QLineEdit;

class CFileDialog : public QFileDialog {
    Q_OBJECT

public:
    CFileDialog(QWidget* parent, const QString& caption, const QString& directory = QString(),
                const QString& filter = QString());

public slots:
    void accept() override;

protected:
    // True when the name box holds a pattern, which then filters the list.
    bool FilterByTypedPattern();
    // True when an open dialog names a file that is not there, said in the program's own box.
    bool RefuseMissingFile();
    // Qt's own handling of Enter, then the name box emptied of a folder it opened.
    void AcceptOrOpenFolder();

private:
    QLineEdit* NameBox() const;
};
