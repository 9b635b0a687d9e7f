/*
 * Drives CHelpPaneDlg on the fixture's help folder, with the desktop opener and the tutorial
 * replaced by recorders and a document that records commands. Each test opens the pane with Open,
 * then feeds links either straight to OnHelpLink or by keyboard activation in the view, and checks
 * the shown text, the page path, what was opened and the scroll position. The tests cover layout,
 * the text shown when the folder is missing, each link action, pictures limited to the help
 * folder, Enter and Escape, and a parameterised set of hostile hrefs clicked in a page.
 */
#include "AppTestSupport.h"
#include "HelpFolderFixture.h"
#include "app/HelpPaneDlg.h"
#include "app/TonalithDoc.h"
#include "platform/qt/ControlProperties.h"
#include "res/Resource.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

namespace {

// The pane with the desktop and the tutorial replaced by recorders.
class RecordingHelpPane : public CHelpPaneDlg {
public:
    // URLs the pane handed to the desktop, in the order they came.
    QStringList m_opened;
    int m_tutorials = 0;

protected:
    void OpenExternalLink(const QString& url) override { m_opened.append(url); }
    void OpenTutorial() override { ++m_tutorials; }
};

class RecordingDoc : public CTonalithDoc {
public:
    std::vector<int> m_commands;
    // Records the command and reports it handled without calling the base class, so no real
    // document work runs.
    bool OnCommand(int id) override
    {
        m_commands.push_back(id);
        return true;
    }
};

class HelpPaneDlgTest : public AppTestBase {
protected:
    // The folder is set before Create so the page shown right after opening already comes from it.
    // A failed ASSERT here returns only from this helper, so the calling test goes on.
    void Open(const QString& folder)
    {
        m_pane.SetHelpFolder(folder);
        ASSERT_TRUE(m_pane.Create(IDD_HELP_PANE, nullptr));
        m_pane.resize(200, 300);
    }
    void Open() { Open(m_help.Help()); }

    QString Text() const { return m_pane.GetHtmlView()->toPlainText(); }

    // Clicks the page's first link as a reader would, with the keyboard.
    void ActivateFirstLink()
    {
        QTextBrowser* view = m_pane.GetHtmlView();
        // Tab moves focus to the first link in the browser and Return activates it. Because the
        // view opens no links itself, the activation reaches the pane's own link handling.
        QTest::keyClick(view, Qt::Key_Tab);
        QTest::keyClick(view, Qt::Key_Return);
    }

    // Declared before m_pane, so the help files exist before the pane is built and are removed
    // only after the pane is destroyed.
    HelpFolderFixture m_help;
    RecordingHelpPane m_pane;
};

TEST_F(HelpPaneDlgTest, ShowsTheIndexPageInAViewFillingThePane)
{
    Open();
    EXPECT_TRUE(Text().contains(QStringLiteral("Start page")));
    EXPECT_EQ(m_pane.GetPagePath(), m_help.HelpFile(QStringLiteral("index.htm")));
    QTextBrowser* view = m_pane.GetHtmlView();
    EXPECT_EQ(GetDlgCtrlID(view), IDC_HELP_VIEW);
    // A docked pane starts at the dialog's designed size rather than squeezed.
    EXPECT_EQ(m_pane.sizeHint(), QSize(195, 319));
    // The view fills the pane and follows a resize: at 260 by 410 it sits at (0, 0, 260, 410).
    EXPECT_EQ(view->geometry(), m_pane.rect());
    m_pane.resize(260, 410);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 260, 410));
    // With both switches off, the browser leaves every click to the pane, which is what routes
    // clicked links through the help-folder rules.
    EXPECT_FALSE(view->openLinks());
    EXPECT_FALSE(view->openExternalLinks());
}

TEST_F(HelpPaneDlgTest, WithoutPagesThePaneSaysTheHelpFileIsMissing)
{
    Open(m_help.Root() + QStringLiteral("/nohelp"));
    EXPECT_EQ(Text(), QStringLiteral("Missing Help file"));
    EXPECT_TRUE(m_pane.GetPagePath().isEmpty());
}

TEST_F(HelpPaneDlgTest, LinksOpenPagesTheWebTheTutorialOrNothing)
{
    Open();
    m_pane.OnHelpLink(QStringLiteral("sub/deep.htm"));
    EXPECT_TRUE(Text().contains(QStringLiteral("Deep page")));
    // Links that leave the program or do nothing keep the page.
    for (const char* link : {"HTTP://example.com/", "MailTo:a@example.com", "https://example.com/x", "command:12", "print"})
        m_pane.OnHelpLink(QString::fromLatin1(link));
    EXPECT_TRUE(Text().contains(QStringLiteral("Deep page")));
    // Only the three web and mail links reach the desktop, with their text untouched, letter case
    // included; command and print open nothing.
    EXPECT_EQ(m_pane.m_opened, QStringList({QStringLiteral("HTTP://example.com/"), QStringLiteral("MailTo:a@example.com"),
                                            QStringLiteral("https://example.com/x")}));
    m_pane.OnHelpLink(QStringLiteral("manual"));
    EXPECT_EQ(m_pane.m_tutorials, 1);
    // "Manual" is a page name, and there is no such page.
    m_pane.OnHelpLink(QStringLiteral("Manual"));
    EXPECT_EQ(m_pane.m_tutorials, 1);
    // An unknown page replaces the view's text with the missing message instead of keeping the
    // previous page.
    EXPECT_EQ(Text(), QStringLiteral("Missing Help file"));
    m_pane.LoadHelpPage(QStringLiteral("index.htm"));
    EXPECT_TRUE(Text().contains(QStringLiteral("Start page")));
}

TEST_F(HelpPaneDlgTest, ClickingALinkInThePageLoadsThePageItNames)
{
    Open();
    ActivateFirstLink();
    EXPECT_TRUE(Text().contains(QStringLiteral("Second page")));
    // A page inside the help folder loads in the pane and is never sent to the desktop.
    EXPECT_TRUE(m_pane.m_opened.isEmpty());
}

TEST_F(HelpPaneDlgTest, ClickedLinksThatLeaveOrDoNothingKeepThePage)
{
    Open();
    for (const char* href : {"command:5", "print", "mailto:a@example.com", "HTTP://example.com/"}) {
        // The page is rewritten and reloaded for each href, so every pass clicks a single, fresh
        // link.
        m_help.Write(QStringLiteral("help/links.htm"), (std::string("<body><p>Links page</p><a href=\"") + href + "\">go</a></body>").c_str());
        m_pane.LoadHelpPage(QStringLiteral("links.htm"));
        ActivateFirstLink();
        EXPECT_TRUE(Text().contains(QStringLiteral("Links page"))) << href;
    }
    EXPECT_EQ(m_pane.m_opened, QStringList({QStringLiteral("mailto:a@example.com"), QStringLiteral("http://example.com/")}));
}

TEST_F(HelpPaneDlgTest, CreateRunsTheDocumentsCreateCommandOnlyWithADocument)
{
    Open();
    RecordingDoc document;
    m_pane.OnHelpLink(QStringLiteral("create"));
    // Without a document the create link does nothing; the command is recorded only once a
    // document is set.
    EXPECT_TRUE(document.m_commands.empty());
    m_pane.SetDocument(&document);
    m_pane.OnHelpLink(QStringLiteral("create"));
    EXPECT_EQ(document.m_commands, std::vector<int>{ID_CREATE_NEW_HDRI});
    // The create link leaves the current page in place.
    EXPECT_TRUE(Text().contains(QStringLiteral("Start page")));
}

TEST_F(HelpPaneDlgTest, AnAnchorLinkScrollsToItsPlace)
{
    // Two hundred paragraphs push the anchor far below the 300-pixel-high pane, so reaching it
    // must move the scroll bar.
    QByteArray page = "<body><p>Top</p>";
    for (int i = 0; i < 200; ++i)
        page += "<p>line</p>";
    page += "<a name=\"end\"></a><p>End part</p></body>";
    m_help.Write(QStringLiteral("help/long.htm"), page.constData());
    Open();
    // Shown before loading, unlike most tests here, because the scroll position is read from the
    // laid-out view.
    m_pane.show();
    m_pane.LoadHelpPage(QStringLiteral("long.htm#end"));
    QScrollBar* bar = m_pane.GetHtmlView()->verticalScrollBar();
    EXPECT_GT(bar->value(), 0);
    // Back to the top, so the anchor-only link must do the scrolling on its own.
    bar->setValue(0);
    m_pane.OnHelpLink(QStringLiteral("#end"));
    EXPECT_GT(bar->value(), 0);
}

TEST_F(HelpPaneDlgTest, PicturesLoadFromTheHelpFolderOnly)
{
    Open();
    m_pane.LoadHelpPage(QStringLiteral("page.htm"));
    QTextDocument* document = m_pane.GetHtmlView()->document();
    // pic.png resolves against the help folder. The three ways of naming secret.png, relative with
    // '..', as a file URL and as a plain absolute path, must all come back null.
    EXPECT_FALSE(document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png"))).isNull());
    for (const QString& name : {QStringLiteral("../secret.png"), QUrl::fromLocalFile(m_help.Root() + QStringLiteral("/secret.png")).toString(),
                                m_help.Root() + QStringLiteral("/secret.png")})
        EXPECT_TRUE(document->resource(QTextDocument::ImageResource, QUrl(name)).isNull()) << name.toStdString();
    // The "missing" text loads nothing at all.
    m_pane.LoadHelpPage(QStringLiteral("nothere.htm"));
    // After the missing page, even the picture that loaded before is gone, so no resource survives
    // from the earlier page.
    EXPECT_TRUE(document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png"))).isNull());
}

TEST_F(HelpPaneDlgTest, EnterAndEscapeLeaveThePaneAsItIs)
{
    Open();
    m_pane.show();
    // Escape and Return are the keys a Qt dialog closes or accepts on; the pane must stay visible
    // and keep its page.
    QTest::keyClick(&m_pane, Qt::Key_Escape);
    QTest::keyClick(&m_pane, Qt::Key_Return);
    EXPECT_TRUE(m_pane.isVisible());
    EXPECT_TRUE(Text().contains(QStringLiteral("Start page")));
}

// Hostile links in a page, clicked: none reaches a file outside the help folder or the desktop.
class HelpPaneHostileLinkTest : public HelpPaneDlgTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HelpPaneHostileLinkTest, ShowsMissingAndOpensNothing)
{
    QString href = QString::fromUtf8(GetParam());
    // Replacing ROOT with the fixture's root makes the absolute and file-URL hrefs point at the
    // real outside.htm, so refusing them does not depend on a missing file.
    href.replace(QStringLiteral("ROOT"), m_help.Root());
    m_help.Write(QStringLiteral("help/links.htm"), ("<body><a href=\"" + href.toStdString() + "\">go</a></body>").c_str());
    Open();
    m_pane.LoadHelpPage(QStringLiteral("links.htm"));
    ActivateFirstLink();
    // Every hostile href leaves only the missing message, and nothing is sent to the desktop.
    EXPECT_EQ(Text(), QStringLiteral("Missing Help file"));
    EXPECT_TRUE(m_pane.m_opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, HelpPaneHostileLinkTest,
                         ::testing::Values("../outside.htm", "ROOT/outside.htm", "file://ROOT/outside.htm", "escape.htm",
                                           "help/../../etc/passwd", "..%2Foutside.htm", "..\\outside.htm",
                                           "javascript:alert(1)", "ftp://example.com/a.htm", "../help2/x.htm"));

}  // namespace
