/*
 * Keeps a file dialog's default suffix equal to the extension of its selected name filter.
 */
#include "ui/SaveDialogSuffix.h"

#include <QFileDialog>
#include <QRegularExpression>

QString NameFilterExtension(const QString& nameFilter)
{
    // "(*.tar.gz)" gives "tar.gz"; "(*.*)" and "(*)" do not match and give an empty string.
    static const QRegularExpression firstPattern(QStringLiteral("\\(\\s*\\*\\.([^\\s*?;)]+)[\\s;)]"));
    const QRegularExpressionMatch match = firstPattern.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

void AddSelectedFilterExtension(QFileDialog& dialog)
{
    dialog.setDefaultSuffix(NameFilterExtension(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(NameFilterExtension(filter)); });
}
