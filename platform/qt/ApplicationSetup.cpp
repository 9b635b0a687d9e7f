/*
 * Applies the process-wide settings a Qt program needs at startup: numeric locale, organization
 * and application names, dialog font and window icon.
 */
#include "platform/qt/ApplicationSetup.h"

#include "platform/qt/ProgramIcon.h"
#include "platform/qt/Profile.h"

#include <QApplication>
#include <QFont>

#include <clocale>

void SetupApplication(QApplication& app)
{
    // C library number formatting and parsing then use '.' as the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QString::fromUtf8(CProfile::kOrganization));
    QApplication::setApplicationName(QString::fromUtf8(CProfile::kApplication));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    app.setFont(font);
    QApplication::setWindowIcon(ProgramIcon());
}
