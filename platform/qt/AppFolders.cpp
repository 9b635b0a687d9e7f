#include "platform/qt/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString ProgramDataFolder()
{
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/halvora-hdr");
    if (QDir(installed).exists())
        return QDir(installed).canonicalPath();
    return QStringLiteral(HALVORA_SOURCE_RES_DIR);
}

QString WritableDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return folder;
}
