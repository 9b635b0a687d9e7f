#include "app/HelpDocument.h"

#include "app/HelpLinkRouting.h"

#include <QFile>

CHelpDocument::CHelpDocument(QObject* parent) : QTextDocument(parent) {}

void CHelpDocument::SetPageFolder(const QString& folder)
{
    m_pageFolder = folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder + QLatin1Char('/'));
    setBaseUrl(m_pageFolder);
}

QVariant CHelpDocument::loadResource(int type, const QUrl& name)
{
    // Anything but a file of the help folder (other schemes, names without a page) is refused
    // here rather than handed to the default loader, which would read any file.
    if (m_pageFolder.isEmpty())
        return {};
    const QUrl url = m_pageFolder.resolved(name);
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (!IsInsideHelpFolder(path, m_strHelpFolder))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource ||
        type == QTextDocument::MarkdownResource)
        return QString::fromUtf8(data);
    return data;
}
