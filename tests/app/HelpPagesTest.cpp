/*
 * Checks the help pages shipped in the source tree. The page names the program uses, a fixed list
 * of workflow pages plus the .htm string literals scraped from the source folders, must each
 * resolve to a loadable page. Every href or src inside each page must stay inside the help folder.
 * Links must neither be missing nor open externally, and an anchor in a link must appear as a name
 * attribute in its target page.
 */
#include "app/HelpLinkRouting.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The data folder may not exist; its path still names the source tree.
QString SourceRoot() { return QStringLiteral(HALVORA_SOURCE_DIR); }
QString HelpFolder() { return SourceRoot() + QStringLiteral("/res/help"); }

QString ReadText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text, so a missing page fails the content checks
    // instead of the read.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every page name the program's own code asks for: string literals such as "align.htm"
// outside comments.
QSet<QString> PageNamesInCode()
{
    // Captures a quoted name of letters, digits, underscores and slashes that ends in .htm; an
    // optional '#anchor' is matched but left out of the capture, so "align.htm#top" yields
    // align.htm.
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z0-9_/]+\\.htm)(#[^\"]*)?\""));
    QSet<QString> names;
    // Only these folders are scanned; a page name that appears only in another folder is not
    // collected.
    for (const char* folder : {"app", "ui", "tonemap", "create", "image", "platform", "res"}) {
        QDirIterator it(SourceRoot() + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            for (QString line : ReadText(it.next()).split(QLatin1Char('\n'))) {
                // Everything after the first '//' on a line is cut before matching.
                if (const qsizetype comment = line.indexOf(QLatin1String("//")); comment >= 0)
                    line.truncate(comment);  // comments only mention pages
                for (const QRegularExpressionMatch& match : literal.globalMatch(line))
                    names.insert(match.captured(1));
            }
        }
    }
    return names;
}

TEST(HelpPagesTest, EveryPageTheProgramShowsExists)
{
    // The pages of each workflow step, also those whose windows are still to come.
    QSet<QString> names = {"index.htm",     "create2.htm",   "addimages.htm",     "differentev.htm", "align.htm",
                           "align_set.htm", "addline.htm",   "advanced.htm",      "antighosting.htm", "diff.htm",
                           "exportaligned.htm", "tonemap2.htm", "curves.htm",     "equalizer.htm",   "hueshift.htm",
                           "batch.htm",     "batchnew.htm"};
    names.unite(PageNamesInCode());
    for (const QString& name : names)
        EXPECT_EQ(ResolveHelpPage(name, HelpFolder()).action, HelpLinkAction::LoadPage) << name.toStdString();
}

TEST(HelpPagesTest, EveryLinkAndPictureInThePagesResolvesInsideTheHelpFolder)
{
    static const QRegularExpression attribute(QStringLiteral("(href|src)\\s*=\\s*\"([^\"]*)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    const QStringList pages = QDir(HelpFolder()).entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    for (const QString& page : pages) {
        const QString text = ReadText(HelpFolder() + QLatin1Char('/') + page);
        // Each page must contain the literal text '<h1>', so a heading tag written with attributes
        // would not count.
        EXPECT_TRUE(text.contains(QStringLiteral("<h1>"))) << page.toStdString();
        for (const QRegularExpressionMatch& match : attribute.globalMatch(text)) {
            const QString target = match.captured(2);
            const std::string where = page.toStdString() + ": " + target.toStdString();
            // Pictures and style sheets are loaded rather than followed, so they are only checked
            // to lie inside the folder; every other target goes through RouteHelpLink.
            if (match.captured(1).compare(QLatin1String("src"), Qt::CaseInsensitive) == 0 || target.endsWith(QLatin1String(".css"))) {
                // The target is joined to the folder path, and IsInsideHelpFolder decides
                // containment, which catches '..' and symbolic links that leave the folder.
                EXPECT_TRUE(IsInsideHelpFolder(HelpFolder() + QLatin1Char('/') + target, HelpFolder())) << where;
                continue;
            }
            const HelpLinkRoute route = RouteHelpLink(target, HelpFolder());
            EXPECT_NE(route.action, HelpLinkAction::Missing) << where;
            EXPECT_NE(route.action, HelpLinkAction::OpenExternal) << where << " (pages stay offline)";
            if (route.action == HelpLinkAction::LoadPage && !route.fragment.isEmpty()) {
                // For a link such as 'page.htm#end' the target file must contain name="end"
                // exactly; an id attribute alone does not satisfy it.
                EXPECT_TRUE(ReadText(route.path).contains(QStringLiteral("name=\"%1\"").arg(route.fragment))) << where;
            }
        }
    }
}

}  // namespace
