/*
 * Starts the full application in this process, shows its main frame at a fixed geometry and saves
 * three screen pictures: the docked panes, the File menu open, and the quick-help pane floating.
 * Before each picture, Settle runs the event loop for a fixed time so the paints land; the grab
 * then takes the whole primary screen, not just the window. The frame is closed before
 * ExitInstance ends the application.
 */
#include "GalleryMainWindow.h"

#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "res/Resource.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {
// Milliseconds of event processing before each screen grab.
constexpr int kSettleMs = 600;

void Settle()
{
    // A local loop that runs until the timer quits it, so timers and deferred paints also get
    // their turn in that span.
    QEventLoop loop;
    QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
    loop.exec();
}

bool SaveScreen(const QString& folder, const char* name)
{
    Settle();
    const QString path = folder + u'/' + QString::fromUtf8(name) + QStringLiteral(".png");
    QScreen* screen = QGuiApplication::primaryScreen();
    // grabWindow(0) takes the whole screen, so anything else on it appears too; without a primary
    // screen nothing is written.
    if (!screen || !screen->grabWindow(0).save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}
}  // namespace

int GrabMainWindowScenes(const QString& folder, const QString& picture)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    CTonalithApp app;
    QStringList arguments = {QStringLiteral("halvora-hdr")};
    // The picture is passed as an argument after the program name, as a command line would give
    // it.
    if (!picture.isEmpty())
        arguments.append(picture);
    if (!app.InitInstance(arguments))
        return 1;
    CMainFrame* frame = app.GetMainFrame();
    // A fixed geometry keeps the pictures of different runs comparable.
    frame->setGeometry(20, 20, 1100, 760);
    frame->show();
    frame->ExecuteCommand(ID_SHOW_FILE_SETTINGS);
    bool ok = SaveScreen(folder, "main-window-docked");

    // The File menu open from the menu bar, its second item under the mouse.
    QAction* fileMenu = frame->menuBar()->actions().value(0);
    if (fileMenu && fileMenu->menu()) {
        frame->menuBar()->setActiveAction(fileMenu);
        QMenu* menu = fileMenu->menu();
        menu->setActiveAction(menu->actions().value(1));
        ok = SaveScreen(folder, "main-window-menu") && ok;
        menu->close();
    }

    if (QDockWidget* pane = frame->GetPane(IDP_QUICK_HELP)) {
        pane->setFloating(true);
        // A 300 by 320 pane placed at the frame's centre minus 150 each way: the frame at 20,20
        // sized 1100 by 760 has centre 569,399, so the pane sits at 419,249.
        pane->setGeometry(frame->geometry().center().x() - 150, frame->geometry().center().y() - 150, 300, 320);
        pane->show();
        ok = SaveScreen(folder, "main-window-floating-pane");
    }
    frame->close();
    // Called after the frame is closed; the 0 is passed as the exit code.
    app.ExitInstance(0);
    return ok ? 0 : 1;
}
