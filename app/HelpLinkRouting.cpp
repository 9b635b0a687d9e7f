/*
 * Decides what a help link does. Fixed words and the web and mail schemes are checked first;
 * anything else is a page name resolved inside the help folder. Every path check goes through
 * IsInsideHelpFolder, which compares canonical paths, so symbolic links and ".." are resolved
 * before the prefix test.
 */
#include "app/HelpLinkRouting.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
bool StartsWithScheme(const QString& link, QLatin1String scheme)
{
    // Ignores case, so "HTTPS:" matches.
    return link.startsWith(scheme, Qt::CaseInsensitive);
}

// "name:" in front, as URLs and Windows drive letters have it.
bool HasScheme(const QString& link)
{
    // Static, so the pattern is built once. "C:" matches it as a scheme, so drive paths are
    // refused as pages.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    return scheme.match(link).hasMatch();
}

HelpLinkRoute Route(HelpLinkAction action)
{
    HelpLinkRoute route;
    route.action = action;
    return route;
}
}  // namespace

bool IsInsideHelpFolder(const QString& path, const QString& helpFolder)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing folder or page is
    // never inside. The appended '/' keeps root "/help" from matching "/help2/x".
    const QString root = QFileInfo(helpFolder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return !canonical.isEmpty() && canonical.startsWith(root + QLatin1Char('/')) && QFileInfo(canonical).isFile();
}

HelpLinkRoute ResolveHelpPage(const QString& page, const QString& helpFolder)
{
    // Backslashes are ordinary name characters here, so a Windows-style path never walks out.
    if (page.contains(QLatin1Char('\\')) || page.startsWith(QLatin1Char('/')) || HasScheme(page))
        return Route(HelpLinkAction::Missing);
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    // "page.htm#part" splits into name "page.htm" and fragment "part". "#part" has an empty name
    // and scrolls, and a bare "#" is Missing.
    const QString name = hash < 0 ? page : page.left(hash);
    HelpLinkRoute route;
    route.fragment = hash < 0 ? QString() : page.mid(hash + 1);
    if (name.isEmpty()) {
        route.action = route.fragment.isEmpty() ? HelpLinkAction::Missing : HelpLinkAction::ScrollToAnchor;
        return route;
    }
    const QString candidate = QDir(helpFolder).filePath(name);
    if (!IsInsideHelpFolder(candidate, helpFolder))
        return Route(HelpLinkAction::Missing);
    route.action = HelpLinkAction::LoadPage;
    // The canonical path is returned, so the file loaded later is the one just checked.
    route.path = QFileInfo(candidate).canonicalFilePath();
    return route;
}

HelpLinkRoute RouteHelpLink(const QString& link, const QString& helpFolder)
{
    if (link.isEmpty())
        return Route(HelpLinkAction::Ignore);
    // These schemes must be tested before ResolveHelpPage, which treats any scheme as a missing
    // page.
    if (StartsWithScheme(link, QLatin1String("http:")) || StartsWithScheme(link, QLatin1String("https:")) ||
        StartsWithScheme(link, QLatin1String("mailto:"))) {
        HelpLinkRoute route = Route(HelpLinkAction::OpenExternal);
        route.url = link;
        return route;
    }
    // The number of a command link was never used.
    if (StartsWithScheme(link, QLatin1String("command:")))
        return Route(HelpLinkAction::Ignore);
    // Exact, case-sensitive words: "Manual" falls through to a page lookup.
    if (link == QLatin1String("manual"))
        return Route(HelpLinkAction::Tutorial);
    if (link == QLatin1String("print"))
        return Route(HelpLinkAction::Ignore);
    if (link == QLatin1String("create"))
        return Route(HelpLinkAction::Create);
    return ResolveHelpPage(link, helpFolder);
}
