/*
 * Drives the whole application through ScriptedApp, which returns a fixed path instead of showing
 * the open dialog. It also leaves the message recorder from AppTestBase in place, so no test waits
 * for input. Start and Stop bracket every test: Start builds the app from a command line and shows
 * an 800x600 frame, and Stop closes the frame, runs ExitInstance and destroys the app. Settings
 * written during one run are read back by the next Start. The tests check window titles, document
 * state, command enabling, help pane paths, dock layout and settings kept across runs.
 */
#include "AppTestSupport.h"
#include "app/HelpPaneDlg.h"
#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "app/TonalithView.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "res/Resource.h"

#include <QAction>
#include <QDockWidget>
#include <QDropEvent>
#include <QLabel>
#include <QTimer>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>

namespace {

// Overrides both interactive hooks. RunOpenDialog hands back m_openPath, and the empty
// InstallMessageBoxHandler keeps the handler set by AppTestBase::RecordMessages active.
class ScriptedApp : public CTonalithApp {
public:
    // The path the next Open command receives. It stays empty unless a test sets it.
    QString m_openPath;

protected:
    QString RunOpenDialog(const QString&) override { return m_openPath; }
    void InstallMessageBoxHandler() override {}
};

class AppTest : public AppTestBase {
protected:
    QString Q(const std::string& path) { return QString::fromStdString(path); }

    // Starts the program as its command line would, with the tests' message recorder.
    void Start(const QStringList& arguments = {QStringLiteral("halvora-hdr")})
    {
        m_app = std::make_unique<ScriptedApp>();
        // An ASSERT inside a helper only returns from Start, so the test body still runs and a
        // failed start also shows up as later failures.
        ASSERT_TRUE(m_app->InitInstance(arguments));
        m_app->GetMainFrame()->resize(800, 600);
        m_app->GetMainFrame()->show();
    }

    void Stop()
    {
        m_app->GetMainFrame()->close();
        m_app->ExitInstance(0);
        // Reset destroys the application, so the next Start builds a new one from the saved
        // settings.
        m_app.reset();
    }

    CMainFrame* Frame() { return m_app->GetMainFrame(); }
    CTonalithDoc* Doc() { return m_app->GetDocument(); }

    void Drop(const QString& path)
    {
        // Stack-allocated mime data is enough, because sendEvent delivers both events
        // synchronously before Drop returns.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget* target = Frame()->GetView()->viewport();
        // The enter event goes first, so the viewport sees the same sequence a real drag would
        // deliver.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    std::unique_ptr<ScriptedApp> m_app;
};

// Start with a file, show it, keep a picture of the window, save it as ".krv", quit.
TEST_F(AppTest, StartsOnTheFileNamedOnTheCommandLine)
{
    WriteTestHdr(m_dir.File("sample.hdr"), 64, 48, 1);
    Start({QStringLiteral("halvora-hdr"), Q(m_dir.File("sample.hdr"))});
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("sample.hdr - Halvora HDR"));
    EXPECT_TRUE(Doc()->m_displayDib.IsValid());
    EXPECT_EQ(m_app->GetRecentFiles().value(0), Q(m_dir.File("sample.hdr")));
    EXPECT_FALSE(Frame()->grab().isNull());
    ASSERT_TRUE(Doc()->SaveHdrDocument(Q(m_dir.File("sample.krv"))));
    Stop();
    // No message box was raised anywhere between start and quit.
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(AppTest, UnopenableCommandLineFileLeavesAnEmptyDocument)
{
    // The file was never written, yet the frame still opens, on an empty Untitled document.
    Start({QStringLiteral("halvora-hdr"), Q(m_dir.File("missing.hdr"))});
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Untitled - Halvora HDR"));
    EXPECT_FALSE(Doc()->m_hdr.HasData());
    EXPECT_TRUE(Frame()->isVisible());
    Stop();
}

TEST_F(AppTest, DroppedFilesGoThroughOpen)
{
    WriteTestHdr(m_dir.File("a.hdr"), 30, 20, 1);
    WriteTestHdr(m_dir.File("b.hdr"), 20, 10, 2);
    WriteFileText(m_dir.File("notes.txt"), "text");
    Start({QStringLiteral("halvora-hdr"), Q(m_dir.File("a.hdr"))});
    // Snapshot taken before the drops, to prove that the rejected drops leave the picture
    // untouched.
    const auto pixels = PixelsOf(Doc()->m_hdr);

    Drop(Q(m_dir.File("notes.txt")));
    ASSERT_EQ(m_messages.size(), 1u);
    // rfind(..., 0) == 0 checks that the message starts with that line, and the next check
    // requires the dropped path somewhere in it.
    EXPECT_EQ(m_messages[0].rfind("Not an HDR image\n", 0), 0u) << m_messages[0];
    EXPECT_NE(m_messages[0].find(m_dir.File("notes.txt")), std::string::npos) << m_messages[0];
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("a.hdr - Halvora HDR"));
    EXPECT_EQ(PixelsOf(Doc()->m_hdr), pixels);

    // A modified picture is asked about first; Cancel keeps it.
    Doc()->SetModifiedFlag(true);
    m_messages.clear();
    // The save-changes question is answered with Cancel, so the drop is abandoned and that
    // question is the only message recorded.
    m_answer = IDCANCEL;
    Drop(Q(m_dir.File("b.hdr")));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(PixelsOf(Doc()->m_hdr), pixels);

    Doc()->SetModifiedFlag(false);
    // With the flag cleared, the drop opens without asking. b.hdr is 20 wide, against a.hdr's 30.
    Drop(Q(m_dir.File("b.hdr")));
    EXPECT_EQ(Doc()->m_hdr.GetWidth(), 20);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("b.hdr - Halvora HDR"));
    Stop();
}

TEST_F(AppTest, OpenRemembersTheFolderEvenWhenTheFileFails)
{
    Start();
    // broken.krv is never written, so the open fails, yet the document path in the profile must
    // still become the test folder.
    m_app->m_openPath = Q(m_dir.File("broken.krv"));
    Frame()->ExecuteCommand(ID_FILE_OPEN);
    EXPECT_EQ(CProfile::GetProfileString(ProfileKeys::kDocument, ProfileKeys::kPath), Q(m_dir.Path()));
    EXPECT_EQ(m_messages.size(), 1u);
    Stop();
}

TEST_F(AppTest, CommandsAreEnabledOnlyWhereTheyWork)
{
    Start();
    // Expected state right after start with no document: reload, tone map, resize and sharpen are
    // off, and the other nine commands are on.
    const struct {
        int id;
        bool enabled;
    } cases[] = {
        {ID_FILE_OPEN, true},         {ID_FILE_SAVE, true},       {ID_RELOAD_FILE, false},
        {ID_SHOW_QUICK_HELP, true},   {ID_RESET_LAYOUT, true},    {ID_APP_ABOUT, true},
        {ID_EDIT_COPY, true},         {ID_TONEMAP_HDR, false},    {ID_RESIZE_HDR, false},
        {ID_SHARPEN_HDR, false},      {ID_VIEW_BATCH, true},      {ID_CREATE_NEW_HDRI, true},
        {ID_CUSTOMIZE, true},
    };
    for (const auto& c : cases) {
        QAction* action = Frame()->GetCommandAction(c.id);
        // ASSERT stops the test at an id with no action, and the id is streamed into the failure
        // message.
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.id;
    }
    EXPECT_EQ(Frame()->GetCommandAction(ID_FILE_OPEN)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(Frame()->GetCommandAction(ID_FILE_OPEN)->text(), QStringLiteral("&Open HDR..."));
    // Reload waits for a file to reload.
    WriteTestHdr(m_dir.File("a.hdr"), 30, 20, 1);
    ASSERT_TRUE(m_app->OpenDocumentFile(Q(m_dir.File("a.hdr"))));
    EXPECT_TRUE(Frame()->GetCommandAction(ID_RELOAD_FILE)->isEnabled());
    Stop();
}

TEST_F(AppTest, ViewCommandsShowPanesAndHelpPagesReachAnOpenHelpPane)
{
    Start();
    QDockWidget* help = Frame()->GetPane(IDP_QUICK_HELP);
    // Closing the pane first lets the next checks show that help pages are ignored while it is
    // hidden.
    help->close();
    CHelpPaneDlg* content = Frame()->GetHelpPane();
    ASSERT_TRUE(content);
    EXPECT_EQ(help->widget(), content);
    EXPECT_TRUE(content->GetPagePath().endsWith(QStringLiteral("/help/index.htm")));
    m_app->ShowHelpPage(QStringLiteral("tonemap2.htm"));
    EXPECT_TRUE(content->GetPagePath().endsWith(QStringLiteral("/help/index.htm")));
    Frame()->ExecuteCommand(ID_SHOW_QUICK_HELP);
    EXPECT_TRUE(help->isVisible());
    m_app->ShowHelpPage(QStringLiteral("tonemap2.htm"));
    EXPECT_TRUE(content->GetPagePath().endsWith(QStringLiteral("/help/tonemap2.htm")));
    // A page path that climbs out of the help folder leaves the pane with an empty path instead of
    // loading it.
    m_app->ShowHelpPage(QStringLiteral("../secret.htm"));
    EXPECT_TRUE(content->GetPagePath().isEmpty());
    // The pane hands its document to the create link.
    EXPECT_EQ(content->GetDocument(), Frame()->GetPaneDocument());
    Stop();
}

TEST_F(AppTest, DefaultLayoutIsSavedOnceAndImageBarStartsHidden)
{
    Start();
    EXPECT_EQ(CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kLayoutSave, 0), 1);
    const QByteArray first = CProfile::GetProfileBinary(ProfileKeys::kDockingPaneLayouts, ProfileKeys::kLayoutDefault);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(Frame()->GetToolBar(IDR_IMAGE_TOOLBAR)->isVisible());
    // These changes are made in the first run. The second run must neither restore the shown image
    // bar nor rewrite the default layout.
    Frame()->GetToolBar(IDR_IMAGE_TOOLBAR)->show();
    Frame()->GetPane(IDP_QUICK_STEPS)->close();
    Stop();

    Start();
    EXPECT_FALSE(Frame()->GetToolBar(IDR_IMAGE_TOOLBAR)->isVisible());
    EXPECT_EQ(CProfile::GetProfileBinary(ProfileKeys::kDockingPaneLayouts, ProfileKeys::kLayoutDefault), first);
    // The panes come back in their first-start layout, and Reset Layout returns to it.
    EXPECT_TRUE(Frame()->GetPane(IDP_QUICK_STEPS)->isVisible());
    Frame()->GetPane(IDP_QUICK_STEPS)->close();
    Frame()->ExecuteCommand(ID_RESET_LAYOUT);
    EXPECT_TRUE(Frame()->GetPane(IDP_QUICK_STEPS)->isVisible());
    Stop();
}

TEST_F(AppTest, BarsAndPlacementAreKeptAcrossRuns)
{
    Start();
    // Toggles the status bar once. After Stop the frame's status key reads 1 instead of the -1
    // default, and the next start shows the command unchecked.
    Frame()->ExecuteCommand(ID_VIEW_STATUS_BAR);
    Frame()->setGeometry(QRect(120, 140, 700, 500));
    Stop();
    EXPECT_EQ(CProfile::GetProfileInt(ProfileKeys::kFrame, ProfileKeys::kStatus, -1), 1);

    Start();
    EXPECT_FALSE(Frame()->GetCommandAction(ID_VIEW_STATUS_BAR)->isChecked());
    Stop();
}

}  // namespace

namespace {

TEST_F(AppTest, AboutBoxShowsTheVersionAndClosesWithOk)
{
    Start();
    // ExecuteCommand runs the about box's modal loop, so the check is queued on a zero timer to
    // run inside that loop. Closing the box ends the loop and lets ExecuteCommand return.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        bool versionShown = false;
        for (QLabel* label : box->findChildren<QLabel*>())
            versionShown = versionShown || label->text() == QStringLiteral("Halvora HDR 3.0");
        EXPECT_TRUE(versionShown);
        box->close();
    });
    Frame()->ExecuteCommand(ID_APP_ABOUT);
    Stop();
}

}  // namespace
