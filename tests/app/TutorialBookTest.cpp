/*
 * Tests the tutorial book built from the program's help folder. TutorialPageOrder must list as
 * many pages as there are .htm files, with index.htm first. BuildTutorialDocument must contain
 * each page's first heading as plain text, with no line ending in "Contents". WriteTutorialPdf
 * must write a PDF with more pages than help pages, and it must return false for a folder that
 * does not exist.
 */
#include "AppTestSupport.h"
#include "app/TutorialBook.h"
#include "platform/qt/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

QString HelpFolder() { return ProgramDataFolder() + QStringLiteral("/help"); }

// The first heading of a help page, as the bound document shows it.
QString PageHeading(const QString& page)
{
    QFile file(HelpFolder() + u'/' + page);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    // The lazy (.*?) stops at the first closing tag, so only the first h1 is taken. Without a
    // dot-matches-newline option, a heading split over lines gives an empty capture, and the
    // caller's check then fails.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<h1>(.*?)</h1>")).match(QString::fromUtf8(file.readAll()));
    QTextDocument heading;
    // Passing the captured markup through QTextDocument turns entities and inline tags into the
    // plain text the built document shows.
    heading.setHtml(match.captured(1));
    return heading.toPlainText();
}

class TutorialBookTest : public AppTestBase {};

TEST_F(TutorialBookTest, HoldsEveryHelpPageContentsFirst)
{
    const QStringList pages = TutorialPageOrder(HelpFolder());
    const QStringList files = QDir(HelpFolder()).entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(pages.size(), files.size());
    EXPECT_EQ(pages.value(0), QStringLiteral("index.htm"));
    QTextDocument document;
    ASSERT_TRUE(BuildTutorialDocument(HelpFolder(), document));
    const QString text = document.toPlainText();
    for (const QString& page : files) {
        const QString heading = PageHeading(page);
        ASSERT_FALSE(heading.isEmpty()) << page.toStdString();
        EXPECT_TRUE(text.contains(heading)) << page.toStdString();
    }
    // No line of the book's text may end in "Contents".
    EXPECT_FALSE(text.contains(QStringLiteral("Contents\n")));
}

TEST_F(TutorialBookTest, WritesAPdfWithAPageForEachHelpPage)
{
    const QString pdf = QString::fromStdString(m_dir.File("Halvora.pdf"));
    ASSERT_TRUE(WriteTutorialPdf(HelpFolder(), pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // Each page object holds "/Type /Page", and the page tree's "/Type /Pages" contains the same
    // text, so tree entries are subtracted. For example, 21 matches with 1 tree give 20 pages.
    const qsizetype pages = bytes.count("/Type /Page") - bytes.count("/Type /Pages");
    // Strictly more PDF pages than help pages are required, so at least one help page must run
    // over several PDF pages.
    EXPECT_GT(pages, TutorialPageOrder(HelpFolder()).size());

    // A folder that does not exist makes WriteTutorialPdf fail and return false.
    EXPECT_FALSE(WriteTutorialPdf(QString::fromStdString(m_dir.File("no-such-folder")), pdf + QStringLiteral("2")));
}

}  // namespace
