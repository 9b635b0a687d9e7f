/*
 * Each call opens the user's native settings store anew, joining section and entry with a slash so
 * that sections become QSettings groups.
 */
#include "platform/qt/Profile.h"

#include <QSettings>

namespace {
QString Key(const char* section, const char* entry)
{
    return QString::fromUtf8(section) + u'/' + QString::fromUtf8(entry);
}

QSettings OpenProfile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, CProfile::kOrganization, CProfile::kApplication);
}

bool Store(const char* section, const char* entry, const QVariant& value)
{
    QSettings settings = OpenProfile();
    settings.setValue(Key(section, entry), value);
    // Syncs before reading the status, so a failed write to the store is reported as false.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
}  // namespace

int CProfile::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    bool ok = false;
    // A missing entry, or text that is not a number such as "abc", returns the default.
    const int value = OpenProfile().value(Key(section, entry)).toInt(&ok);
    return ok ? value : defaultValue;
}

bool CProfile::WriteProfileInt(const char* section, const char* entry, int value)
{
    return Store(section, entry, value);
}

QString CProfile::GetProfileString(const char* section, const char* entry, const QString& defaultValue)
{
    const QVariant value = OpenProfile().value(Key(section, entry));
    // Only a missing entry gives the default; a stored empty string comes back empty.
    return value.isValid() ? value.toString() : defaultValue;
}

bool CProfile::WriteProfileString(const char* section, const char* entry, const QString& value)
{
    return Store(section, entry, value);
}

QByteArray CProfile::GetProfileBinary(const char* section, const char* entry)
{
    return OpenProfile().value(Key(section, entry)).toByteArray();
}

bool CProfile::WriteProfileBinary(const char* section, const char* entry, const QByteArray& value)
{
    return Store(section, entry, value);
}
