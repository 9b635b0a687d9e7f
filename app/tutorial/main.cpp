// halvora-tutorial HELP_FOLDER PDF: binds the help pages into the tutorial PDF at build time.

#include "app/TutorialBook.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Fonts and the PDF writer need a GUI application; no screen is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: halvora-tutorial HELP_FOLDER PDF\n");
        return 2;
    }
    if (!WriteTutorialPdf(arguments.at(1), arguments.at(2))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    return 0;
}
