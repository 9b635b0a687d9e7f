/*
 * Parses the address strictly and passes it to the desktop opener only when it is valid, uses http
 * or https, and has a host.
 */
#include "app/OpenUrl.h"

#include <QDesktopServices>
#include <QUrl>

unsigned OpenUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty())
        return 0;
    // 33 is any value above 32, the success threshold that callers test.
    return QDesktopServices::openUrl(parsed) ? 33 : 0;
}
