/*
 * Binds the help folder's HTML pages into one printable document and writes it as a PDF.
 * TutorialPageOrder lists the folder's .htm files by name and moves those in the fixed reading
 * list to the front, in that list's order. BuildTutorialDocument reads the pages in that order,
 * keeps only each page's body without its navigation paragraph, forces a page break before each
 * page, and loads the joined HTML with the folder's style.css as the default style sheet.
 * WriteTutorialPdf prints that document onto A4 pages through a save file, so the target file is
 * replaced only when every step succeeds.
 */
#include "app/TutorialBook.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

namespace {
// The order a reader meets the steps in; pages not named here follow by name.
const char* const kReadingOrder[] = {
    "index.htm",        "create2.htm",   "addimages.htm", "differentev.htm", "align.htm",
    "align_set.htm",    "addline.htm",   "advanced.htm",  "antighosting.htm", "diff.htm",
    "exportaligned.htm", "tonemap2.htm", "curves.htm",    "equalizer.htm",   "hueshift.htm",
    "batch.htm",        "batchnew.htm",
};

// An unreadable or missing file gives an empty string, so a lost page or style sheet adds nothing
// rather than stopping the build; the bytes are taken as UTF-8.
QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The inside of a page's body without its "Contents" line, which means nothing on paper.
QString PageBody(const QString& html)
{
    // The greedy capture spans from the first body tag to the last closing one; text without a
    // body tag is kept whole.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption |
                                             QRegularExpression::CaseInsensitiveOption);
    // Lazy, so each navigation paragraph is cut on its own instead of everything between the first
    // and the last one.
    static const QRegularExpression nav(QStringLiteral("<p class=\"nav\">.*?</p>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    QString inside = match.hasMatch() ? match.captured(1) : html;
    return inside.remove(nav);
}
}  // namespace

QStringList TutorialPageOrder(const QString& helpFolder)
{
    QStringList pages = QDir(helpFolder).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    QStringList ordered;
    // removeOne is true only for pages the folder really holds, so listed names it lacks are
    // skipped; a folder with zz.htm, index.htm and align.htm gives index.htm, align.htm, zz.htm.
    for (const char* name : kReadingOrder)
        if (pages.removeOne(QString::fromLatin1(name)))
            ordered << QString::fromLatin1(name);
    return ordered + pages;
}

bool BuildTutorialDocument(const QString& helpFolder, QTextDocument& document)
{
    const QStringList pages = TutorialPageOrder(helpFolder);
    // With no page the document is left untouched.
    if (pages.isEmpty())
        return false;
    QString html = QStringLiteral("<h1>Halvora HDR Tutorial</h1><p>This document gathers the program's help pages: "
                                  "start with the contents page and follow the two steps.</p>");
    // Each page starts on a new sheet: its heading carries the break.
    for (const QString& page : pages) {
        QString body = PageBody(ReadText(helpFolder + u'/' + page));
        const qsizetype heading = body.indexOf(QStringLiteral("<h1"));
        // heading + 3 lands just after "<h1", so "<h1>Intro" becomes "<h1 style=...>Intro"; the
        // first page's break also leaves the title block alone on the first sheet.
        if (heading >= 0)
            body.insert(heading + 3, QStringLiteral(" style=\"page-break-before: always\""));
        else
            body.prepend(QStringLiteral("<p style=\"page-break-before: always\"></p>"));
        html += body;
    }
    // The default style sheet is set before setHtml, so the HTML parsed there takes it up.
    document.setDefaultStyleSheet(ReadText(helpFolder + QStringLiteral("/style.css")));
    document.setHtml(html);
    return true;
}

bool WriteTutorialPdf(const QString& helpFolder, const QString& pdfPath)
{
    QTextDocument document;
    if (!BuildTutorialDocument(helpFolder, document))
        return false;
    // The save file writes to a temporary file and commit puts it in place of pdfPath, so a failed
    // run leaves an earlier PDF as it was.
    QSaveFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // The writer lives only in this block and is gone before commit.
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Halvora HDR Tutorial"));
        writer.setCreator(QStringLiteral("Halvora HDR"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        writer.setResolution(150);
        document.print(&writer);
    }
    // commit is false when any write to the temporary file failed.
    return file.commit();
}
