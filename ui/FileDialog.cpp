/*
 * Subclasses Qt's widget-based file dialog and replaces its Enter handling. First a typed wildcard
 * pattern filters the list, then an open dialog refuses a missing file, and only then does
 * QFileDialog::accept run, after which the name box is emptied if that opened a folder. The name
 * box is found by Qt's internal object name, so NameBox may return null and its callers allow for
 * that.
 */
#include "ui/FileDialog.h"

#include "ui/FileDialogColumns.h"
#include "platform/base/MessageBox.h"
#include "ui/ProgramFileTypes.h"
#include "ui/StandardDialogPalette.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

namespace {
bool IsPattern(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }
}  // namespace

CFileDialog::CFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    // The widget dialog is required: the name box and file-system model looked up later exist only
    // there.
    setOption(QFileDialog::DontUseNativeDialog);
    ApplyStandardDialogPalette(this);
    setIconProvider(&ProgramFileTypes());
    SizeFileDialogColumnsToContent(this);
}

QLineEdit* CFileDialog::NameBox() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

void CFileDialog::accept()
{
    // The pattern test runs first, so "*.jpg" is not reported as a missing file.
    if (!FilterByTypedPattern() && !RefuseMissingFile())
        AcceptOrOpenFolder();
}

bool CFileDialog::RefuseMissingFile()
{
    // Only modes that require existing files are checked.
    if (fileMode() != ExistingFile && fileMode() != ExistingFiles)
        return false;
    for (const QString& path : selectedFiles()) {
        if (QFileInfo::exists(path))
            continue;
        // The first missing path stops the loop, so only one message appears.
        AfxMessageBox(("File not found!\n" + QDir::toNativeSeparators(path) +
                       "\nPlease verify the correct file name was given.")
                          .toStdString(),
                      MB_OK | MB_ICONWARNING);
        return true;
    }
    return false;
}

bool CFileDialog::FilterByTypedPattern()
{
    QLineEdit* box = NameBox();
    const QString typed = box ? box->text().trimmed() : QString();
    if (!IsPattern(typed))
        return false;
    // "photos/desk*.jpg": the folder is opened and the pattern filters it.
    const qsizetype slash = typed.lastIndexOf(u'/');
    if (slash >= 0) {
        const QFileInfo folder(directory(), typed.left(slash + 1));
        if (folder.isDir())
            setDirectory(folder.absoluteFilePath());
    }
    // Without a slash the index is -1 and mid(0) keeps the whole text; "a*.jpg;b*.png" becomes two
    // filters.
    const QString pattern = typed.mid(slash + 1);
    if (auto* model = findChild<QFileSystemModel*>())
        model->setNameFilters(pattern.split(u';', Qt::SkipEmptyParts));
    // The box keeps only the pattern once any folder part has been opened.
    box->setText(pattern);
    if (QCompleter* completer = box->completer())
        completer->popup()->hide();
    return true;
}

void CFileDialog::AcceptOrOpenFolder()
{
    QLineEdit* box = NameBox();
    const QStringList chosen = selectedFiles();
    // The folder check is made before QFileDialog::accept runs.
    const bool folder = !chosen.isEmpty() && QFileInfo(chosen.constFirst()).isDir();
    QFileDialog::accept();
    if (!folder || !box)
        return;
    // The folder is open: its path leaves the name box, and the completer forgets it, so the
    // list does not come back once the folder's entries are read.
    box->clear();
    if (QCompleter* completer = box->completer()) {
        completer->setCompletionPrefix(QString());
        completer->popup()->hide();
    }
}
