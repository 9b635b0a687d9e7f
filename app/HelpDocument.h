#pragma once
// The text document of the help view. Pictures and style sheets of a page load only from the
// help folder: the document reads them itself, so no other file is ever opened for a page.

#include <QString>
#include <QTextDocument>
#include <QUrl>

class CHelpDocument : public QTextDocument {
    Q_OBJECT

public:
    explicit CHelpDocument(QObject* parent = nullptr);

    void SetHelpFolder(const QString& folder) { m_strHelpFolder = folder; }
    // The folder that relative names of the page shown next are resolved against; empty for
    // text that may load nothing.
    void SetPageFolder(const QString& folder);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString m_strHelpFolder;
    QUrl m_pageFolder;
};
