/*
 * Gives the shipped read-only data folder as a QString in the file-system encoding, and the
 * per-user writable folder, which is created when missing.
 */
#include "platform/qt/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/base/DataFolder.h"

QString ProgramDataFolder()
{
    return QFile::decodeName(QByteArray::fromStdString(ProgramDataFolderPath()));
}

QString WritableDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return folder;
}
