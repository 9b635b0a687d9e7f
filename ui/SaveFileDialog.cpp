/*
 * A save dialog that works out the final name itself from the typed name and the selected filter's
 * extension. It asks its own replace question about that final name, with a stronger warning when
 * the target is one of m_sourcePictures, and keeps the result in m_finalPath.
 */
#include "ui/SaveFileDialog.h"

#include "platform/base/BracketSaveNames.h"
#include "platform/base/MessageBox.h"
#include "platform/base/SaveFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString NameFilterExtension(const QString& nameFilter)
{
    static const QRegularExpression firstPattern(QStringLiteral("\\(\\s*\\*\\.([^\\s*?;)]+)[\\s;)]"));
    const QRegularExpressionMatch match = firstPattern.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

CSaveFileDialog::CSaveFileDialog(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter)
    : CFileDialog(parent, caption, directory, filter)
{
    // The replace question is ours, asked about the final name.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

QString CSaveFileDialog::FinalPathForTyped() const
{
    const QStringList typed = selectedFiles();
    if (typed.isEmpty())
        return {};
    const std::string extension = NameFilterExtension(selectedNameFilter()).toStdString();
    return QString::fromStdString(FinalSaveName(typed.constFirst().toStdString(), extension));
}

void CSaveFileDialog::SelectProposedName(const QString& name)
{
    const QString extension = NameFilterExtension(selectedNameFilter());
    // A name with an inner dot gets the filter's extension appended: "shot.v2" with jpg becomes
    // "shot.v2.jpg", while "shot" and "shot." are selected as they are.
    const bool dotted = name.contains(u'.') && !name.endsWith(u'.');
    selectFile(dotted && !extension.isEmpty() ? name + u'.' + extension : name);
}

void CSaveFileDialog::accept()
{
    // Cleared first, so any return before accepting leaves no path.
    m_finalPath.clear();
    // When this returns true, the dialog stays open and nothing is saved.
    if (FilterByTypedPattern())
        return;
    const QStringList typed = selectedFiles();
    // A folder typed or picked is opened: no file yet.
    if (typed.isEmpty() || QFileInfo(typed.constFirst()).isDir()) {
        AcceptOrOpenFolder();
        return;
    }
    const QString finalPath = FinalPathForTyped();
    const QFileInfo target(finalPath);
    // Checked on the final name, since adding the extension can turn a file's name into a
    // folder's.
    if (target.isDir()) {
        AfxMessageBox((target.fileName() + QStringLiteral(" is a folder.\nPlease type another name.")).toStdString(),
                      MB_OK | MB_ICONWARNING);
        return;
    }
    if (target.exists() && !ConfirmReplace(target))
        return;
    m_finalPath = finalPath;
    QFileDialog::accept();
}

bool CSaveFileDialog::ConfirmReplace(const QFileInfo& target) const
{
    const std::string name = target.fileName().toStdString();
    // The path is compared in its local 8-bit encoding.
    const std::string question =
        IsSourcePicture(QFile::encodeName(target.absoluteFilePath()).toStdString(), m_sourcePictures)
            ? "Source photograph!\n" + name +
                  " is one of the photographs this picture was made from.\nReplacing it loses the original. Do "
                  "you want to replace it?"
            : name + " already exists.\nDo you want to replace it?";
    // MB_DEFBUTTON2 makes No the default, so pressing Enter keeps the file.
    return AfxMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}
