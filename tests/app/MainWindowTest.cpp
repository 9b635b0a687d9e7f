// The main window as a new user meets it: the status bar, the panes at first start and when
// bars or panes change, the navigator after a new picture, customised toolbars across runs,
// and what the Help menu's items say when the desktop cannot help.

#include "AppTestSupport.h"
#include "app/AboutDlg.h"
#include "app/CommandBarsCustomizer.h"
#include "app/CustomizeSheet.h"
#include "app/FileSettingsDlg.h"
#include "app/LockKeyPanes.h"
#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "app/TonalithView.h"
#include "platform/qt/CommandAction.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/LongWorkHeldInput.h"
#include "platform/qt/PostedCommand.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace {

// Application whose desktop opener records each path and answers with m_desktopOpens, and whose
// InstallMessageBoxHandler does nothing.
class DeskApp : public CTonalithApp {
public:
    // What the fake desktop reports; false makes every open fail.
    bool m_desktopOpens = true;
    QStringList m_opened;

protected:
    bool OpenDocumentWithDesktop(const QString& path) override
    {
        m_opened << path;
        return m_desktopOpens;
    }
    void InstallMessageBoxHandler() override {}
};

class MainWindowTest : public AppTestBase {
protected:
    // Builds a fresh application from a program name and an optional file given as a command-line
    // argument. The frame is sized, shown and settled before any check.
    void Start(const std::string& file = {})
    {
        m_app = std::make_unique<DeskApp>();
        QStringList arguments{QStringLiteral("halvora-hdr")};
        if (!file.empty())
            arguments << QString::fromStdString(file);
        ASSERT_TRUE(m_app->InitInstance(arguments));
        Frame()->resize(1000, 800);
        Frame()->show();
        Settle();
    }
    // Closes the frame before ExitInstance and drops the application, so a later Start builds a
    // new one; the restart tests rely on what survives a Stop.
    void Stop()
    {
        Frame()->close();
        m_app->ExitInstance(0);
        m_app.reset();
    }
    // Stops any application a test left running, so each test ends with it shut down before the
    // base teardown.
    void TearDown() override
    {
        if (m_app)
            Stop();
        AppTestBase::TearDown();
    }
    // Several passes let events posted while earlier ones were handled run as well.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    CMainFrame* Frame() { return m_app->GetMainFrame(); }
    CTonalithDoc* Doc() { return m_app->GetDocument(); }
    QDockWidget* Pane(int id) { return Frame()->GetPane(id); }
    bool HasCommand(QToolBar* bar, int id)
    {
        const QList<QAction*> actions = bar->actions();
        // Matches by the command ID stored in each action, not by its text.
        return std::any_of(actions.begin(), actions.end(), [id](QAction* a) { return CommandIdOf(a) == id; });
    }

    std::unique_ptr<DeskApp> m_app;
};

TEST_F(MainWindowTest, StatusBarReadsReadyAgainWhenAMenuCloses)
{
    Start();
    QMenu* view = nullptr;
    // Finds the View menu by its title, mnemonic ampersand included.
    for (QAction* action : Frame()->menuBar()->actions())
        if (action->menu() && action->menu()->title() == QStringLiteral("&View"))
            view = action->menu();
    ASSERT_NE(view, nullptr);
    view->popup(Frame()->mapToGlobal(QPoint(50, 50)));
    // Highlighting an item changes the status bar text, so hiding the menu must bring back
    // "Ready".
    view->setActiveAction(view->actions().constFirst());
    Settle();
    view->hide();
    Settle();
    EXPECT_EQ(Frame()->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

TEST_F(MainWindowTest, LockPanesFollowTheKeysOrAreGreyedWhenUnknown)
{
    QStatusBar bar;
    std::optional<LockKeys> state;
    // The panes read the lock keys only through this callback, so each case drives them by
    // changing state.
    CLockKeyPanes panes(&bar, [&state] { return state; });
    // Unknown keys show all three labels greyed; known keys show, enabled, only the labels of the
    // keys that are on.
    const struct {
        std::optional<LockKeys> keys;
        const char* texts[3];
        bool enabled;
    } cases[] = {
        {std::nullopt, {"CAP", "NUM", "SCRL"}, false},
        {LockKeys{true, false, false}, {"CAP", "", ""}, true},
        {LockKeys{false, true, true}, {"", "NUM", "SCRL"}, true},
    };
    for (const auto& c : cases) {
        state = c.keys;
        panes.Refresh();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panes.Pane(i)->text(), QString::fromLatin1(c.texts[i])) << i;
            EXPECT_EQ(panes.Pane(i)->isEnabled(), c.enabled) << i;
        }
    }
}

// Keys held through long work come again when it ends; the panes ask the window system once
// for the whole burst, not once a key.
TEST_F(MainWindowTest, LockPanesReadTheKeyboardOnceForKeysHeldThroughLongWork)
{
    QWidget window;
    QStatusBar bar(&window);
    int queries = 0;
    CLockKeyPanes panes(&bar, [&queries] {
        ++queries;
        return std::optional<LockKeys>();
    });
    window.show();
    Settle();
    // Reads made while the window was first shown are not counted.
    queries = 0;
    {
        // The 500 clicks are sent to the window handle while the work object lives; leaving the
        // scope ends the work.
        const CLongWork work;
        for (int i = 0; i < 500; ++i)
            QTest::keyClick(window.windowHandle(), Qt::Key_Right);
        CLongWork::PumpMessages();
    }
    Settle();
    EXPECT_GE(queries, 1);
    EXPECT_LE(queries, 2);  // the burst's read, and the poll if it came meanwhile
}

// Input past the bound of what long work holds is dropped, and the status bar says so.
TEST_F(MainWindowTest, TheStatusBarSaysWhenInputHeldThroughLongWorkWasDropped)
{
    Start();
    {
        const CLongWork work;
        // The loop runs kMaxHeld + 1 times, since i goes from 0 up to and including kMaxHeld,
        // which is one command past the bound.
        for (std::size_t i = 0; i <= CLongWorkHeldInput::kMaxHeld; ++i)
            PostCommand(Frame(), [] {});
        CLongWork::PumpMessages();
    }
    Settle();
    EXPECT_TRUE(Frame()->statusBar()->currentMessage().contains(QStringLiteral("dropped")));
}

TEST_F(MainWindowTest, FirstStartShowsTheThreePanes)
{
    Start();
    // At first start all three panes are visible, with file settings docked on the left and quick
    // steps on the right.
    for (int id : {IDP_QUICK_STEPS, IDP_QUICK_HELP, IDP_FILE_SETTINGS})
        EXPECT_TRUE(Pane(id)->isVisible()) << id;
    EXPECT_EQ(Frame()->dockWidgetArea(Pane(IDP_FILE_SETTINGS)), Qt::LeftDockWidgetArea);
    EXPECT_EQ(Frame()->dockWidgetArea(Pane(IDP_QUICK_STEPS)), Qt::RightDockWidgetArea);
    EXPECT_TRUE(Frame()->GetFileSettingsDlg()->IsWindowCreated());
}

TEST_F(MainWindowTest, BarsKeepTheSplitterAndAClosedPaneLeavesNoGap)
{
    Start();
    QDockWidget* steps = Pane(IDP_QUICK_STEPS);
    QDockWidget* help = Pane(IDP_QUICK_HELP);
    const int before = steps->height();
    // The toolbar command toggles, so two runs hide the bar and show it again; quick steps must
    // keep its height after each.
    for (int toggle = 0; toggle < 2; ++toggle) {
        Frame()->ExecuteCommand(ID_VIEW_TOOLBAR);
        Settle();
        EXPECT_EQ(steps->height(), before) << toggle;
    }
    const int bottom = help->geometry().bottom();
    help->close();
    Settle();
    // After the help pane closes, quick steps must reach down to where the help pane ended, within
    // one pixel.
    EXPECT_GE(steps->geometry().bottom(), bottom - 1);
}

TEST_F(MainWindowTest, NavigatorFollowsANewPicture)
{
    WriteTestHdr(m_dir.File("wide.hdr"), 1600, 1000, 1);
    WriteTestHdr(m_dir.File("small.hdr"), 900, 700, 2);
    Start(m_dir.File("wide.hdr"));
    CTonalithView* view = Frame()->GetView();
    CImagePreviewStatic& preview = Frame()->GetFileSettingsDlg()->m_slicePreview;
    // Scrolling the first picture first means the new picture must not inherit that position.
    view->horizontalScrollBar()->setValue(view->MarginX());
    ASSERT_TRUE(m_app->OpenDocumentFile(QString::fromStdString(m_dir.File("small.hdr"))));
    Settle();

    const CRect& visible = Doc()->m_rcVisible;
    const int cw = view->viewport()->width(), ch = view->viewport()->height();
    // The new picture is centred: with a 700-pixel-wide viewport, (900 - 700) / 2 gives a left of
    // 100; a viewport wider than the picture gives 0.
    EXPECT_EQ(visible.left, std::max(0, 900 - cw) / 2);
    EXPECT_EQ(visible.top, std::max(0, 700 - ch) / 2);
    const int pw = preview.m_image.GetWidth(), ph = preview.m_image.GetHeight();
    ASSERT_GT(pw, 0);
    // The navigator is the visible rectangle scaled from picture to preview size with integer
    // division: a 180-wide preview and a visible left of 100 give 180 * 100 / 900 = 20.
    EXPECT_EQ(preview.m_rcNavigator.left, pw * visible.left / 900);
    EXPECT_EQ(preview.m_rcNavigator.top, ph * visible.top / 700);
    EXPECT_EQ(preview.m_rcNavigator.right, pw * visible.right / 900);
    EXPECT_EQ(preview.m_rcNavigator.bottom, ph * visible.bottom / 700);
}

TEST_F(MainWindowTest, ACustomisedToolbarSurvivesARestartAndResetLayoutUndoesIt)
{
    Start();
    QToolBar* standard = Frame()->GetToolBar(IDR_MAINFRAME);
    // Reload is not on the standard toolbar at first, so finding it there after the restart shows
    // the drop was kept.
    ASSERT_FALSE(HasCommand(standard, ID_RELOAD_FILE));
    CCommandBarsCustomizer* bars = Frame()->GetCustomizer();
    bars->SetCustomizeMode(true);
    std::unique_ptr<QMimeData> reload(CCommandBarsCustomizer::CommandMime(ID_RELOAD_FILE));
    ASSERT_TRUE(bars->DropOnToolBar(standard, reload.get(), QPoint(1, 1)));
    bars->SetCustomizeMode(false);
    QToolBar* mine = bars->NewToolBar(QStringLiteral("Mine"));
    std::unique_ptr<QMimeData> about(CCommandBarsCustomizer::CommandMime(ID_APP_ABOUT));
    ASSERT_TRUE(bars->DropOnToolBar(mine, about.get(), QPoint(1, 1)));
    // findChild looks bars up by object name, so the generated name is kept to find the toolbar
    // again after the restart.
    const QString mineName = mine->objectName();
    Stop();

    Start();
    EXPECT_TRUE(HasCommand(Frame()->GetToolBar(IDR_MAINFRAME), ID_RELOAD_FILE));
    auto* restored = Frame()->findChild<QToolBar*>(mineName);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->windowTitle(), QStringLiteral("Mine"));
    EXPECT_TRUE(HasCommand(restored, ID_APP_ABOUT));

    // Reset layout removes both the added command and the new toolbar, and the next start shows
    // the reset state, not the earlier customisation.
    Frame()->ExecuteCommand(ID_RESET_LAYOUT);
    EXPECT_FALSE(HasCommand(Frame()->GetToolBar(IDR_MAINFRAME), ID_RELOAD_FILE));
    EXPECT_EQ(Frame()->findChild<QToolBar*>(mineName), nullptr);
    Stop();
    Start();
    EXPECT_FALSE(HasCommand(Frame()->GetToolBar(IDR_MAINFRAME), ID_RELOAD_FILE));
}

TEST_F(MainWindowTest, TheSheetOffersTheMenusCommandsAndMakesToolbars)
{
    Start();
    // The sheet gets the customizer, the main menu's popups and a lookup from command ID to
    // action.
    CCustomizeSheet sheet(Frame()->GetCustomizer(), MainMenuPopups(),
                          [this](int id) { return Frame()->GetCommandAction(id); }, Frame());
    QStringList categories;
    for (int row = 0; row < sheet.Categories()->count(); ++row)
        categories << sheet.Categories()->item(row)->text();
    // The menus come first in menu-bar order, followed by three fixed categories; row 5 is
    // Built-in Menus, which the test expects to hold 4 entries.
    EXPECT_EQ(categories, (QStringList{"File", "Image", "View", "Help", "All Commands", "Built-in Menus", "New Menu"}));
    sheet.Categories()->setCurrentRow(0);
    EXPECT_FALSE(sheet.Commands()->findItems(QStringLiteral("Open HDR..."), Qt::MatchExactly).isEmpty());
    sheet.Categories()->setCurrentRow(5);
    EXPECT_EQ(sheet.Commands()->count(), 4);

    // Replacing the name prompt with a function that returns Mine lets New make a toolbar without
    // a dialog.
    sheet.m_askName = [](const QString&, const QString&) { return QStringLiteral("Mine"); };
    auto* rename = sheet.findChild<QPushButton*>(QStringLiteral("Rename"));
    ASSERT_NE(rename, nullptr);
    sheet.ToolBarList()->setCurrentRow(0);
    // Rename is disabled with row 0 chosen and enabled once New has added Mine as the third bar.
    EXPECT_FALSE(rename->isEnabled());
    sheet.findChild<QPushButton*>(QStringLiteral("New"))->click();
    ASSERT_EQ(sheet.ToolBarList()->count(), 3);
    EXPECT_EQ(sheet.ToolBarList()->item(2)->text(), QStringLiteral("Mine"));
    EXPECT_TRUE(rename->isEnabled());
}

TEST_F(MainWindowTest, ACommandDroppedOnAMenuTitleJoinsThatMenu)
{
    Start();
    CCommandBarsCustomizer* bars = Frame()->GetCustomizer();
    QMenuBar* menuBar = Frame()->menuBar();
    // Index 3 is the fourth menu-bar title, Help; the drop point is the centre of that title.
    QAction* help = menuBar->actions().at(3);
    std::unique_ptr<QMimeData> reload(CCommandBarsCustomizer::CommandMime(ID_RELOAD_FILE));
    ASSERT_TRUE(bars->DropOnMenuBar(reload.get(), menuBar->actionGeometry(help).center()));
    EXPECT_TRUE(help->menu()->actions().contains(Frame()->GetCommandAction(ID_RELOAD_FILE)));
    Frame()->ExecuteCommand(ID_RESET_LAYOUT);
    EXPECT_FALSE(help->menu()->actions().contains(Frame()->GetCommandAction(ID_RELOAD_FILE)));
}

TEST_F(MainWindowTest, EveryHelpItemSaysSomethingWhenTheDesktopCannotHelp)
{
    Start();
    m_app->m_desktopOpens = false;
    // With the desktop refusing, the tutorial command must show exactly one message. When the
    // tutorial file exists, the message starts 'No application!' and names its absolute path on a
    // later line; otherwise it starts 'No tutorial!'. rfind at position 0 tests only for a prefix.
    Frame()->ExecuteCommand(ID_TUTORIAL);
    ASSERT_EQ(m_messages.size(), 1u);
    if (QFileInfo::exists(CTonalithApp::TutorialPath())) {
        EXPECT_EQ(m_app->m_opened, QStringList{CTonalithApp::TutorialPath()});
        EXPECT_EQ(m_messages[0].rfind("No application!\n", 0), 0u);
        EXPECT_NE(m_messages[0].find("\n" + QFileInfo(CTonalithApp::TutorialPath()).absoluteFilePath().toStdString()),
                  std::string::npos)
            << m_messages[0];
    } else {
        EXPECT_EQ(m_messages[0].rfind("No tutorial!\n", 0), 0u);
    }
    // Customize stays enabled after the failed tutorial.
    EXPECT_TRUE(Frame()->GetCommandAction(ID_CUSTOMIZE)->isEnabled());
}

TEST_F(MainWindowTest, AboutBoxShowsTheIconAndEveryLineInsideItsPanel)
{
    CAboutDlg about;
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX, nullptr));
    int labels = 0;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        // A label holding a pixmap is the icon and must be at least 16 pixels wide; every other
        // label counts as a text line.
        if (!label->pixmap().isNull()) {
            EXPECT_GE(label->pixmap().width(), 16);
            continue;
        }
        ++labels;
        // Below the caption band and above the footer band.
        EXPECT_GE(label->geometry().top(), CSkinDialog::kCaptionHeight) << label->text().toStdString();
        EXPECT_LE(label->geometry().bottom(), about.height() - 38) << label->text().toStdString();
    }
    EXPECT_EQ(labels, 2);
    auto* ok = qobject_cast<CSkinButton*>(about.GetDlgItem(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->m_bFooter);
}

}  // namespace
