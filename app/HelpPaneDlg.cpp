/*
 * Hosts the help browser in a skinned pane. It builds a QTextBrowser with its own CHelpDocument,
 * loads the index page, and sends each clicked link through RouteHelpLink. Pages are read from
 * disk here and set as HTML, with the document's page folder set first so the page's pictures
 * resolve against it. A missing or unreadable page shows kMissingText and clears the page folder,
 * so that text loads nothing. m_strPagePath holds the page shown and is empty while the missing
 * text is up.
 */
#include "app/HelpPaneDlg.h"

#include "app/HelpDocument.h"
#include "app/OpenUrl.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "platform/qt/AppFolders.h"
#include "platform/qt/ControlProperties.h"
#include "res/Resource.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

const char CHelpPaneDlg::kMissingText[] = "<body>Missing Help file</body>";

CHelpPaneDlg::CHelpPaneDlg(QWidget* parent)
    : CSkinDialog(IDD_HELP_PANE, parent), m_strHelpFolder(ProgramDataFolder() + QStringLiteral("/help"))
{
}

CHelpPaneDlg::~CHelpPaneDlg() = default;

void CHelpPaneDlg::SetHelpFolder(const QString& folder)
{
    // Kept here as well, so a folder set before OnInitDialog reaches the document once it is
    // created.
    m_strHelpFolder = folder;
    if (m_pHtmlDocument)
        m_pHtmlDocument->SetHelpFolder(folder);
}

bool CHelpPaneDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_pHtml = new QTextBrowser(this);
    SetDlgCtrlID(m_pHtml, IDC_HELP_VIEW);
    // Every link goes through OnHelpLink; the view itself opens nothing.
    m_pHtml->setOpenLinks(false);
    m_pHtml->setOpenExternalLinks(false);
    // Parented to the browser, so Qt deletes it along with the browser.
    m_pHtmlDocument = new CHelpDocument(m_pHtml);
    m_pHtmlDocument->SetHelpFolder(m_strHelpFolder);
    m_pHtml->setDocument(m_pHtmlDocument);
    // The missing text goes up first, so the view shows something even when the index route
    // changes nothing.
    ShowMissing();
    m_pHtml->setGeometry(rect());
    m_pHtml->show();
    connect(m_pHtml, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { OnHelpLink(link.toString()); });
    LoadHelpPage(QStringLiteral("index.htm"));
    return true;
}

QSize CHelpPaneDlg::sizeHint() const
{
    // The dialog template's size, converted from dialog units to pixels.
    return QSize(DluToPixelsX(Template()->w), DluToPixelsY(Template()->h));
}

void CHelpPaneDlg::resizeEvent(QResizeEvent* event)
{
    CSkinDialog::resizeEvent(event);
    if (m_pHtml)
        m_pHtml->setGeometry(0, 0, width(), height());
}

void CHelpPaneDlg::LoadHelpPage(const QString& page)
{
    ShowRoute(ResolveHelpPage(page, m_strHelpFolder));
}

void CHelpPaneDlg::OnHelpLink(const QString& link)
{
    const HelpLinkRoute route = RouteHelpLink(link, m_strHelpFolder);
    switch (route.action) {
    case HelpLinkAction::Ignore:
        return;
    case HelpLinkAction::OpenExternal:
        OpenExternalLink(route.url);
        return;
    case HelpLinkAction::Tutorial:
        OpenTutorial();
        return;
    case HelpLinkAction::Create:
        // The document runs Create New HDRI once that workflow is part of it.
        if (m_pDocument)
            m_pDocument->OnCommand(ID_CREATE_NEW_HDRI);
        return;
    default:
        ShowRoute(route);
        return;
    }
}

void CHelpPaneDlg::ShowRoute(const HelpLinkRoute& route)
{
    // Does nothing before OnInitDialog has created the browser.
    if (!m_pHtml)
        return;
    // A "#name" link scrolls only while a real page is shown; over the missing text it does
    // nothing, and it never replaces the page. Every other route that is not LoadPage shows the
    // missing text.
    if (route.action == HelpLinkAction::LoadPage)
        ShowPageFile(route.path, route.fragment);
    else if (route.action == HelpLinkAction::ScrollToAnchor && !m_strPagePath.isEmpty())
        m_pHtml->scrollToAnchor(route.fragment);
    else if (route.action != HelpLinkAction::ScrollToAnchor)
        ShowMissing();
}

void CHelpPaneDlg::ShowPageFile(const QString& path, const QString& fragment)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMissing();
        return;
    }
    const QString html = QString::fromUtf8(file.readAll());
    // The page folder is set before setHtml, so relative pictures of the new page resolve against
    // the page's own folder.
    m_pHtmlDocument->SetPageFolder(QFileInfo(path).absolutePath());
    m_pHtml->setHtml(html);
    m_strPagePath = path;
    if (!fragment.isEmpty())
        m_pHtml->scrollToAnchor(fragment);
}

void CHelpPaneDlg::ShowMissing()
{
    m_pHtmlDocument->SetPageFolder(QString());
    m_pHtml->setHtml(QString::fromLatin1(kMissingText));
    m_strPagePath.clear();
}

void CHelpPaneDlg::OpenExternalLink(const QString& url)
{
    if (url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        // Strict parsing turns down a malformed mail link, which is then dropped without opening
        // anything.
        const QUrl mail(url, QUrl::StrictMode);
        if (mail.isValid())
            QDesktopServices::openUrl(mail);
        return;
    }
    OpenUrl(url);
}

void CHelpPaneDlg::OpenTutorial()
{
    if (CTonalithApp* app = CTonalithApp::Instance())
        app->OnTutorial();
}
