/*
 * Runs RouteHelpLink over a table of link texts against the fixture's temporary help folder and
 * checks the chosen action, plus the resolved file and anchor where the action has them. The rows
 * cover external schemes in any letter case, ignored commands, the exact special words, pages
 * inside the folder, and links that would leave it by '..', absolute paths, other schemes,
 * percent-encoding, backslashes or a symbolic link. Three plain tests add an absolute path into
 * the folder, the symbolic link on its own, and a help folder that does not exist.
 */
#include "HelpFolderFixture.h"
#include "app/HelpLinkRouting.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// One row of the table; page and fragment are only compared for the actions that produce them, so
// the other rows leave them empty.
struct RouteCase {
    const char* link;
    HelpLinkAction action;
    const char* page;  // LoadPage: the file below help/ that loads
    const char* fragment;
};

// gtest uses this overload to name a failing parameter, so a failure shows the link text.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << '"' << c.link << '"'; }

class HelpLinkRoutingTest : public ::testing::TestWithParam<RouteCase> {
protected:
    // Each test gets its own fixture object, so the temporary folder and its files are built
    // afresh for every row.
    HelpFolderFixture m_help;
};

TEST_P(HelpLinkRoutingTest, RoutesTheLink)
{
    const RouteCase& c = GetParam();
    const HelpLinkRoute route = RouteHelpLink(QString::fromUtf8(c.link), m_help.Help());
    EXPECT_EQ(route.action, c.action);
    if (c.action == HelpLinkAction::OpenExternal) {
        EXPECT_EQ(route.url, QString::fromUtf8(c.link));
    }
    if (c.action == HelpLinkAction::LoadPage) {
        // The expected path comes from HelpFile, which canonicalises the help folder, so the route
        // must return a resolved path: 'sub/../page.htm' must equal '<canonical help>/page.htm'.
        EXPECT_EQ(route.path, m_help.HelpFile(QString::fromUtf8(c.page)));
    }
    // Only page loads and anchor scrolls carry a fragment; for '#end' the route must give 'end'
    // with no page.
    if (c.action == HelpLinkAction::LoadPage || c.action == HelpLinkAction::ScrollToAnchor) {
        EXPECT_EQ(route.fragment, QString::fromUtf8(c.fragment));
    }
}

using A = HelpLinkAction;
INSTANTIATE_TEST_SUITE_P(
    Links, HelpLinkRoutingTest,
    ::testing::Values(
        // Web and mail leave the program, whatever the case of the prefix.
        RouteCase{"http://example.com/a.htm", A::OpenExternal, "", ""},
        RouteCase{"HTTP://example.com/", A::OpenExternal, "", ""},
        RouteCase{"https://example.com/", A::OpenExternal, "", ""},
        RouteCase{"HttpS://example.com/", A::OpenExternal, "", ""},
        RouteCase{"mailto:someone@example.com", A::OpenExternal, "", ""},
        RouteCase{"MailTo:someone@example.com", A::OpenExternal, "", ""},
        // Command links and "print" do nothing.
        RouteCase{"command:32798", A::Ignore, "", ""},
        RouteCase{"COMMAND:7", A::Ignore, "", ""},
        RouteCase{"print", A::Ignore, "", ""},
        RouteCase{"", A::Ignore, "", ""},
        // The special words are exact; in another case they are page names.
        RouteCase{"manual", A::Tutorial, "", ""},
        RouteCase{"create", A::Create, "", ""},
        RouteCase{"Manual", A::Missing, "", ""},
        RouteCase{"Create", A::Missing, "", ""},
        // Pages, in the help folder or below it, with or without an anchor.
        RouteCase{"page.htm", A::LoadPage, "page.htm", ""},
        RouteCase{"page.htm#end", A::LoadPage, "page.htm", "end"},
        RouteCase{"sub/deep.htm", A::LoadPage, "sub/deep.htm", ""},
        RouteCase{"sub/../page.htm", A::LoadPage, "page.htm", ""},
        RouteCase{"./index.htm", A::LoadPage, "index.htm", ""},
        RouteCase{"#end", A::ScrollToAnchor, "", "end"},
        RouteCase{"nothere.htm", A::Missing, "", ""},
        RouteCase{"sub", A::Missing, "", ""},
        // Everything that would reach outside the help folder.
        RouteCase{"../outside.htm", A::Missing, "", ""},
        RouteCase{"sub/../../outside.htm", A::Missing, "", ""},
        RouteCase{"help/../../etc/passwd", A::Missing, "", ""},
        RouteCase{"../help2/x.htm", A::Missing, "", ""},
        RouteCase{"escape.htm", A::Missing, "", ""},
        RouteCase{"/etc/passwd", A::Missing, "", ""},
        RouteCase{"file:///etc/passwd", A::Missing, "", ""},
        RouteCase{"FILE:index.htm", A::Missing, "", ""},
        RouteCase{"javascript:alert(1)", A::Missing, "", ""},
        RouteCase{"ftp://example.com/x.htm", A::Missing, "", ""},
        RouteCase{"..%2Foutside.htm", A::Missing, "", ""},
        RouteCase{"%2e%2e/outside.htm", A::Missing, "", ""},
        RouteCase{"..\\outside.htm", A::Missing, "", ""},
        RouteCase{"C:\\Windows\\win.ini", A::Missing, "", ""}));

TEST(HelpLinkRoutingFolderTest, AbsoluteLinksToAFileInsideTheHelpFolderAreStillRefused)
{
    HelpFolderFixture help;
    // HelpFile yields the full canonical path of a page that exists, yet the absolute form is
    // refused all the same.
    EXPECT_EQ(RouteHelpLink(help.HelpFile(QStringLiteral("index.htm")), help.Help()).action, HelpLinkAction::Missing);
}

TEST(HelpLinkRoutingFolderTest, ASymbolicLinkLeadingOutOfTheFolderIsMissing)
{
    HelpFolderFixture help;
    // Checking first that the symbolic link exists as a file keeps the test from passing merely
    // because QFile::link failed and escape.htm is absent.
    ASSERT_TRUE(QFileInfo(help.Help() + QStringLiteral("/escape.htm")).isFile());
    EXPECT_EQ(RouteHelpLink(QStringLiteral("escape.htm"), help.Help()).action, HelpLinkAction::Missing);
}

TEST(HelpLinkRoutingFolderTest, AMissingHelpFolderLoadsNothing)
{
    HelpFolderFixture help;
    // The folder passed does not exist, so even index.htm, which exists in the fixture's real help
    // folder, must not load.
    EXPECT_EQ(RouteHelpLink(QStringLiteral("index.htm"), help.Root() + QStringLiteral("/nohelp")).action,
              HelpLinkAction::Missing);
}

}  // namespace
