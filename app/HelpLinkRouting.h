#pragma once
// What a click on a help-page link does. Only web and mail links leave the program; every other
// link names a page inside the help folder, and anything that would reach outside it (parent
// folders, absolute paths, other schemes, symbolic links pointing elsewhere) is a missing page.

#include <QString>

enum class HelpLinkAction {
    Ignore,        // nothing happens ("command:N", "print", an empty link)
    OpenExternal,  // http, https or mailto: handed to the desktop
    Tutorial,      // "manual"
    Create,        // "create": the Create New HDRI workflow of the attached document
    LoadPage,      // a page file inside the help folder
    ScrollToAnchor,  // "#name" inside the page already shown
    Missing,       // no such page inside the help folder
};

struct HelpLinkRoute {
    HelpLinkAction action = HelpLinkAction::Ignore;
    QString url;       // OpenExternal: the link as written
    QString path;      // LoadPage: canonical path of the page file
    QString fragment;  // LoadPage, ScrollToAnchor: the part after '#', may be empty
};

// The page of a help link or of a page request ("tonemap2.htm", "sub/page.htm#part"):
// LoadPage, ScrollToAnchor or Missing.
HelpLinkRoute ResolveHelpPage(const QString& page, const QString& helpFolder);

// The whole decision for a clicked link.
HelpLinkRoute RouteHelpLink(const QString& link, const QString& helpFolder);

// True when path, after resolving symbolic links, is a file inside helpFolder (or below it).
bool IsInsideHelpFolder(const QString& path, const QString& helpFolder);
