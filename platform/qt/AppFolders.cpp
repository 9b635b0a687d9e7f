#include "platform/qt/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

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

QString PrivateTempFolder()
{
    // QTemporaryDir creates the folder with mode 0700 and removes it when the process ends.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/halvora-hdr-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}
