#include "app/MainFrame.h"

#include "app/FileSettingsDlg.h"
#include "app/FramePlacement.h"
#include "app/HelpPaneDlg.h"
#include "app/MainMenu.h"
#include "app/PaneDialogHost.h"
#include "app/QuickStepsDlg.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "app/TonalithView.h"
#include "app/ToolbarIcons.h"
#include "platform/qt/CommandAction.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "res/Resource.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

using namespace ProfileKeys;

namespace {
const char kBarState[] = "State";
const char kStatusBarShown[] = "StatusBar";
constexpr int kStatusBarMinimumHeight = 20;

struct PaneSpec {
    int id;
    const char* title;
    Qt::DockWidgetArea area;
};
// Quick Steps on the right with Quick Help below it, File Properties on the left.
const PaneSpec kPanes[] = {
    {IDP_QUICK_STEPS, "Quick Steps", Qt::RightDockWidgetArea},
    {IDP_QUICK_HELP, "Quick Help", Qt::RightDockWidgetArea},
    {IDP_FILE_SETTINGS, "File Properties", Qt::LeftDockWidgetArea},
};

QRect WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
}  // namespace

CMainFrame::CMainFrame(CTonalithDoc* document, CCmdTarget* application)
    : m_pFrameDocument(document), m_pApplication(application)
{
    setObjectName(QStringLiteral("CMainFrame"));
    m_pView = new CTonalithView(document, this);
    setCentralWidget(m_pView);
    m_router.SetTargets({m_pView, document, this, application});
    // Paste on the toolbar follows what the clipboard offers.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::UpdateCommandUI);
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::MakeAction(int id, const QString& text)
{
    if (QAction* existing = GetCommandAction(id))
        return existing;
    // "Text\tKeys": the keys become the command's shortcut, which the menu shows.
    const int tab = text.indexOf(QLatin1Char('\t'));
    QAction* action = CreateCommandAction(id, tab < 0 ? text : text.left(tab), this);
    if (tab >= 0)
        action->setShortcut(QKeySequence(text.mid(tab + 1)));
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    m_actions[id] = action;
    return action;
}

QAction* CMainFrame::GetCommandAction(int id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

QToolBar* CMainFrame::GetToolBar(int id) const
{
    const auto found = m_toolBars.find(id);
    return found == m_toolBars.end() ? nullptr : found->second;
}

QDockWidget* CMainFrame::GetPane(int id) const
{
    const auto found = m_panes.find(id);
    return found == m_panes.end() ? nullptr : found->second;
}

bool CMainFrame::OnCreate()
{
    QStatusBar* status = statusBar();
    status->setMinimumHeight(kStatusBarMinimumHeight);
    status->addPermanentWidget(new QLabel(QStringLiteral("CAP")));
    status->addPermanentWidget(new QLabel(QStringLiteral("NUM")));
    status->addPermanentWidget(new QLabel(QStringLiteral("SCRL")));
    status->showMessage(QStringLiteral("Ready"));

    CreateMenuBar();
    CreateToolBars();
    // Bars come back as they were left; the panes keep their first-start layout below.
    restoreState(CProfile::GetProfileBinary(kCommandBars, kBarState));
    status->setVisible(CProfile::GetProfileInt(kCommandBars, kStatusBarShown, 1) != 0);
    CreatePanes();
    GetToolBar(IDR_IMAGE_TOOLBAR)->hide();
    SaveDefaultLayoutOnce();
    LoadNormalLayout();
    m_pView->OnInitialUpdate();
    UpdateCommandUI();
    return true;
}

void CMainFrame::CreateMenuBar()
{
    QMenuBar* bar = menuBar();
    for (const MenuPopup& popup : MainMenuPopups()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(popup.title));
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        for (const MenuItem& item : popup.items) {
            if (item.id == 0) {
                menu->addSeparator();
            } else if (item.id == -1) {
                m_pFileMenu = menu;
                m_pRecentAnchor = menu->addSeparator();
                m_pRecentAnchor->setVisible(false);
            } else {
                menu->addAction(MakeAction(item.id, QString::fromUtf8(item.text)));
            }
        }
    }
    GetCommandAction(ID_VIEW_TOOLBAR)->setCheckable(true);
    GetCommandAction(ID_VIEW_STATUS_BAR)->setCheckable(true);
    // Keys of the accelerator table whose commands have no menu item.
    MakeAction(ID_FILE_NEW, QStringLiteral("&New\tCtrl+N"));
    MakeAction(ID_EDIT_COPY, QStringLiteral("&Copy"))
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+C")), QKeySequence(QStringLiteral("Ctrl+Insert"))});
    MakeAction(ID_EDIT_PASTE, QStringLiteral("&Paste"))
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+V")), QKeySequence(QStringLiteral("Shift+Insert"))});
    for (int id : {ID_FILE_NEW, ID_EDIT_COPY, ID_EDIT_PASTE})
        addAction(GetCommandAction(id));
    RebuildRecentFileMenu();
}

void CMainFrame::CreateToolBars()
{
    const struct {
        int id;
        const char* title;
        std::span<const int> commands;
    } bars[] = {
        {IDR_MAINFRAME, "Standard", StandardToolbarCommands()},
        {IDR_IMAGE_TOOLBAR, "Image", ImageToolbarCommands()},
    };
    for (const auto& spec : bars) {
        QToolBar* bar = addToolBar(QString::fromUtf8(spec.title));
        bar->setObjectName(QStringLiteral("ToolBar%1").arg(spec.id));
        bar->setIconSize(QSize(24, 24));
        for (int id : spec.commands) {
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            QAction* action = MakeAction(id, QString());
            action->setIcon(ToolbarIcon(id));
            if (action->text().isEmpty())
                action->setText(action->iconText());
            bar->addAction(action);
        }
        m_toolBars[spec.id] = bar;
    }
}

void CMainFrame::CreatePanes()
{
    for (const PaneSpec& spec : kPanes) {
        const QString title = QString::fromUtf8(spec.title);
        auto* pane = new QDockWidget(title, this);
        pane->setObjectName(QStringLiteral("Pane%1").arg(spec.id));
        addDockWidget(spec.area, pane, Qt::Vertical);
        m_panes[spec.id] = pane;
    }
    CreateDocumentPanes();
    CreateHelpPane();
    GetPane(IDP_FILE_SETTINGS)->hide();
}

void CMainFrame::CreateDocumentPanes()
{
    m_pQuickSteps = new CQuickStepsDlg;
    m_pFileSettings = new CFileSettingsDlg;
    const struct {
        int id;
        CSkinDialog* dialog;
        int idTemplate;
    } panes[] = {
        {IDP_QUICK_STEPS, m_pQuickSteps, IDD_QUICK_STEPS},
        {IDP_FILE_SETTINGS, m_pFileSettings, IDD_FILE_SETTINGS},
    };
    for (const auto& spec : panes) {
        QDockWidget* pane = GetPane(spec.id);
        auto* host = new CPaneDialogHost(spec.dialog, spec.idTemplate, pane);
        if (spec.id == IDP_QUICK_STEPS)
            host->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);  // the help below takes the rest
        pane->setWidget(host);
        connect(pane, &QDockWidget::visibilityChanged, this, [this, id = spec.id](bool visible) {
            if (visible)
                OnPaneNotify(id);
        });
    }
}

void CMainFrame::OnPaneNotify(int id)
{
    QDockWidget* pane = GetPane(id);
    if (auto* host = pane ? qobject_cast<CPaneDialogHost*>(pane->widget()) : nullptr)
        host->CreatePaneWindow();
}

CQuickStepsDlg* CMainFrame::GetQuickStepsDlg() const { return m_pQuickSteps; }

CFileSettingsDlg* CMainFrame::GetFileSettingsDlg() const { return m_pFileSettings; }

void CMainFrame::CreateHelpPane()
{
    QDockWidget* pane = GetPane(IDP_QUICK_HELP);
    m_pHelpPane = new CHelpPaneDlg(pane);
    m_pHelpPane->Create(IDD_HELP_PANE, pane);
    pane->setWidget(m_pHelpPane);
}

void CMainFrame::SaveDefaultLayoutOnce()
{
    if (CProfile::GetProfileInt(kSettings, kLayoutSave, 0) != 0)
        return;
    CProfile::WriteProfileBinary(kDockingPaneLayouts, kLayoutDefault, saveState());
    CProfile::WriteProfileInt(kSettings, kLayoutSave, 1);
}

void CMainFrame::LoadNormalLayout()
{
    const QByteArray layout = CProfile::GetProfileBinary(kDockingPaneLayouts, kLayoutNormal);
    if (!layout.isEmpty())
        restoreState(layout);
}

void CMainFrame::OnResetLayout()
{
    const QByteArray layout = CProfile::GetProfileBinary(kDockingPaneLayouts, kLayoutDefault);
    if (!layout.isEmpty())
        restoreState(layout);
}

void CMainFrame::ShowPane(int id)
{
    if (QDockWidget* pane = GetPane(id)) {
        pane->show();
        pane->raise();
    }
}

void CMainFrame::ShowAtStoredPlacement()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const auto stored = ReadFramePlacement();
    const auto rect = stored ? UsablePlacement(*stored, WorkArea(), screens) : std::nullopt;
    if (rect) {
        setGeometry(*rect);
        show();
    } else {
        // The normal size to come back to, and the size when no window manager maximises.
        const QRect area = WorkArea();
        setGeometry(area.adjusted(area.width() / 10, area.height() / 10, -area.width() / 10, -area.height() / 10));
        showMaximized();
    }
}

void CMainFrame::SaveFrameState()
{
    CProfile::WriteProfileBinary(kCommandBars, kBarState, saveState());
    CProfile::WriteProfileInt(kCommandBars, kStatusBarShown, statusBar()->isVisible() ? 1 : 0);
    FramePlacement placement;
    // A window closed minimised comes back as it was before.
    placement.status = (windowState() & Qt::WindowMaximized) ? kShowMaximized : kShowNormal;
    placement.normal = normalGeometry().translated(-WorkArea().topLeft());
    if (placement.normal.isValid())
        WriteFramePlacement(placement);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_pFrameDocument && !m_pFrameDocument->SaveModified()) {
        event->ignore();
        return;
    }
    SaveFrameState();
    if (m_pFrameDocument)
        m_pFrameDocument->OnCloseDocument();
    event->accept();
}

void CMainFrame::SetPaneDocument(CTonalithDoc* document)
{
    if (m_pQuickSteps)
        m_pQuickSteps->SetDocument(document);
    if (m_pFileSettings)
        m_pFileSettings->SetDocument(document);
    if (m_pHelpPane)
        m_pHelpPane->SetDocument(document);
    m_pDocument = document;
}

void CMainFrame::UpdateNavigator()
{
    if (m_pFileSettings)
        m_pFileSettings->UpdateNavigator();
}

void CMainFrame::RefreshTonePreview()
{
    if (m_pFileSettings)
        m_pFileSettings->RefreshTonePreview();
}

void CMainFrame::ShowHelpPage(const QString& page)
{
    // A closed pane drops the request; the pane keeps pages inside the help folder.
    QDockWidget* pane = GetPane(IDP_QUICK_HELP);
    if (pane && !pane->isHidden() && m_pHelpPane)
        m_pHelpPane->LoadHelpPage(page);
}

void CMainFrame::OnDocumentChanged()
{
    if (m_pFrameDocument)
        setWindowTitle(m_pFrameDocument->GetTitle() + QStringLiteral(" - Halvora HDR"));
    UpdateCommandUI();
}

void CMainFrame::RebuildRecentFileMenu()
{
    if (!m_pFileMenu)
        return;
    for (QAction* action : m_recentActions) {
        m_actions.erase(CommandIdOf(action));
        delete action;
    }
    m_recentActions.clear();
    CTonalithApp* app = CTonalithApp::Instance();
    const QStringList files = app ? app->GetRecentFiles() : QStringList();
    QAction* before = m_pRecentAnchor;
    m_pRecentAnchor->setVisible(!files.isEmpty());
    for (int i = files.size() - 1; i >= 0; --i) {
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i]));
        QAction* action = MakeAction(ID_FILE_MRU_FILE1 + i, text);
        m_pFileMenu->insertAction(before, action);
        before = action;
        m_recentActions.prepend(action);
    }
}

void CMainFrame::UpdateCommandUI()
{
    for (const auto& [id, action] : m_actions)
        action->setEnabled(m_router.IsEnabled(id));
    if (QAction* toolbar = GetCommandAction(ID_VIEW_TOOLBAR))
        toolbar->setChecked(GetToolBar(IDR_MAINFRAME) && GetToolBar(IDR_MAINFRAME)->isVisible());
    if (QAction* status = GetCommandAction(ID_VIEW_STATUS_BAR))
        status->setChecked(statusBar()->isVisible());
}

void CMainFrame::ExecuteCommand(int id)
{
    if (!m_router.IsEnabled(id))
        return;
    m_router.Route(id);
    UpdateCommandUI();
}

bool CMainFrame::OnCommand(int id)
{
    switch (id) {
    case ID_SHOW_QUICK_STEPS: ShowPane(IDP_QUICK_STEPS); return true;
    case ID_SHOW_QUICK_HELP: ShowPane(IDP_QUICK_HELP); return true;
    case ID_SHOW_FILE_SETTINGS: ShowPane(IDP_FILE_SETTINGS); return true;
    case ID_RESET_LAYOUT: OnResetLayout(); return true;
    case ID_VIEW_TOOLBAR: {
        QToolBar* bar = GetToolBar(IDR_MAINFRAME);
        bar->setVisible(!bar->isVisible());
        return true;
    }
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(!statusBar()->isVisible()); return true;
    case ID_APP_EXIT: close(); return true;
    default: return false;
    }
}

std::optional<bool> CMainFrame::IsCommandEnabled(int id) const
{
    switch (id) {
    case ID_SHOW_QUICK_STEPS:
    case ID_SHOW_QUICK_HELP:
    case ID_SHOW_FILE_SETTINGS:
    case ID_RESET_LAYOUT:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
    case ID_APP_EXIT:
        return true;
    case ID_CUSTOMIZE:
        return false;  // no customize sheet yet
    default:
        return std::nullopt;
    }
}
