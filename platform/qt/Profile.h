#pragma once
// The application's settings profile (organization "Halvora", application "Halvora HDR").
// Registry sections are QSettings groups; value names are kept as they are.

#include <QByteArray>
#include <QString>

class CProfile {
public:
    static constexpr const char* kOrganization = "Halvora";
    static constexpr const char* kApplication = "Halvora HDR";

    static int GetProfileInt(const char* section, const char* entry, int defaultValue);
    static bool WriteProfileInt(const char* section, const char* entry, int value);
    static QString GetProfileString(const char* section, const char* entry, const QString& defaultValue = {});
    static bool WriteProfileString(const char* section, const char* entry, const QString& value);
    // Empty when the value is missing.
    static QByteArray GetProfileBinary(const char* section, const char* entry);
    static bool WriteProfileBinary(const char* section, const char* entry, const QByteArray& value);
};
