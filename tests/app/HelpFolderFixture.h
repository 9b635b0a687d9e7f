#pragma once
// A small help folder for the help-pane tests, with neighbours outside it that links must never
// reach:
//   <root>/help/index.htm, page.htm (with an anchor), sub/deep.htm, pic.png,
//          escape.htm -> ../outside.htm (symbolic link)
//   <root>/outside.htm, <root>/secret.png, <root>/help2/x.htm (a folder whose name starts
//   like the help folder's)

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

class HelpFolderFixture {
public:
    HelpFolderFixture()
    {
        QDir root(Root());
        root.mkpath(QStringLiteral("help/sub"));
        root.mkpath(QStringLiteral("help2"));
        Write(QStringLiteral("help/index.htm"), "<body><p>Start page</p><a href=\"page.htm\">next</a></body>");
        Write(QStringLiteral("help/page.htm"),
              "<body><p>Second page</p><img src=\"pic.png\"><a name=\"end\"></a><p>End part</p></body>");
        Write(QStringLiteral("help/sub/deep.htm"), "<body><p>Deep page</p></body>");
        Write(QStringLiteral("outside.htm"), "<body><p>Outside text</p></body>");
        Write(QStringLiteral("help2/x.htm"), "<body><p>Sibling text</p></body>");
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(Root() + QStringLiteral("/help/pic.png"));
        picture.save(Root() + QStringLiteral("/secret.png"));
        QFile::link(Root() + QStringLiteral("/outside.htm"), Root() + QStringLiteral("/help/escape.htm"));
    }

    QString Root() const { return QString::fromStdString(m_dir.Path()); }
    QString Help() const { return Root() + QStringLiteral("/help"); }
    QString HelpFile(const QString& name) const { return QDir(Help()).canonicalPath() + QLatin1Char('/') + name; }

    void Write(const QString& name, const char* text) const { WriteFileText(m_dir.File(name.toStdString()), text); }

private:
    TempDir m_dir;
};
