#pragma once
// The tutorial "Halvora.pdf" is the program's own help pages bound into one document: the
// contents page first, then every other page of the help folder, each on a new page. Made at
// build time by halvora-tutorial with Qt's PDF writer.

#include <QString>
#include <QStringList>

class QTextDocument;

// The page files of folder in reading order: the workflow's pages first, then any others.
QStringList TutorialPageOrder(const QString& helpFolder);

// Fills document with the bound pages (and the folder's style sheet); false when the folder
// holds no page.
bool BuildTutorialDocument(const QString& helpFolder, QTextDocument& document);

// Writes the bound pages to pdfPath, A4; false when a page or the file could not be made.
bool WriteTutorialPdf(const QString& helpFolder, const QString& pdfPath);
