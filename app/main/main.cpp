// halvora-hdr [FILE] [--grab PNG]: starts the program, opening FILE when given. --grab writes
// a picture of the main window once it is shown and quits (for checks without a person).

#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "platform/base/ReaderProcess.h"
#include "platform/qt/ApplicationSetup.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

namespace {
constexpr int kGrabDelayMs = 1500;

// Removes "--grab PNG" from the arguments and returns PNG (empty without it).
QString TakeGrabPath(QStringList& arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--grab"));
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    const QString path = arguments.at(at + 1);
    arguments.remove(at, 2);
    return path;
}
}  // namespace

int main(int argc, char** argv)
{
    // Every picture read finds its reader process started.
    CReaderProcess::KeepOneAhead();
    CReaderProcess::StartAhead();
    QApplication application(argc, argv);
    SetupApplication(application);
    QStringList arguments = QApplication::arguments();
    const QString grabPath = TakeGrabPath(arguments);

    CTonalithApp app;
    if (!app.InitInstance(arguments))
        return 1;
    app.GetMainFrame()->ShowAtStoredPlacement();
    if (!grabPath.isEmpty())
        QTimer::singleShot(kGrabDelayMs, [&app, grabPath] {
            app.GetMainFrame()->grab().save(grabPath);
            app.GetMainFrame()->close();
        });
    return app.ExitInstance(QApplication::exec());
}
