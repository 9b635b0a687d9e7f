/*
 * Builds and runs the main window. OnCreate makes the status bar with its lock panes, the menu bar
 * and toolbars from the MainMenu tables, the bar customizer and the three docking panes, then
 * restores bar state and layouts from the profile. Every command becomes one QAction in m_actions
 * through MakeAction; triggering it calls ExecuteCommand, which asks m_router and then refreshes
 * enabled and checked states with UpdateCommandUI. The panes receive the current document through
 * SetPaneDocument, either at once or after the view has painted, with a generation counter
 * dropping hand-overs that a later one replaced. Closing writes the frame state to the profile
 * before the document is closed.
 */
#include "app/MainFrame.h"

#include "app/CommandBarsCustomizer.h"
#include "app/CustomizeSheet.h"
#include "app/FileSettingsDlg.h"
#include "app/FramePlacement.h"
#include "app/HelpPaneDlg.h"
#include "app/LockKeyPanes.h"
#include "app/MainMenu.h"
#include "app/PaneDialogHost.h"
#include "app/QuickStepsDlg.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "app/TonalithView.h"
#include "app/ToolbarIcons.h"
#include "platform/qt/CommandAction.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/PostedCommand.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/RepaintingWork.h"
#include "platform/qt/WaitCursor.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

#include <algorithm>

using namespace ProfileKeys;

namespace {
// Value names under the kCommandBars profile section; kBarState holds the saveState() bytes that
// OnCreate gives back to restoreState.
const char kBarState[] = "State";
const char kStatusBarShown[] = "StatusBar";
const char kIdleText[] = "Ready";
// Shown by the listener that OnCreate gives to CLongWork.
const char kInputDroppedText[] = "Too much input during the work: some of it was dropped";
const char kBarCustomization[] = "Customization";
constexpr int kStatusBarMinimumHeight = 20;

// id keys m_panes and goes into the dock's object name, which saveState and restoreState use to
// match docks.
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

// Stored placements are kept relative to this rectangle's top-left, so both saving and showing
// must use it.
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

// The first call for an id wins: a later call returns the same action and ignores its text, so a
// command on a menu, a toolbar and a shortcut is one QAction with one enabled state.
QAction* CMainFrame::MakeAction(int id, const QString& text)
{
    if (QAction* existing = GetCommandAction(id))
        return existing;
    // "Text\tKeys": the keys become the command's shortcut, which the menu shows.
    const int tab = text.indexOf(QLatin1Char('\t'));
    // For "&Open HDR...\tCtrl+O" the tab is at index 12, so the text is "&Open HDR..." and mid(13)
    // gives the shortcut "Ctrl+O".
    QAction* action = CreateCommandAction(id, tab < 0 ? text : text.left(tab), this);
    if (tab >= 0)
        action->setShortcut(QKeySequence(text.mid(tab + 1)));
    const CommandPrompt prompt = LoadCommandPrompt(id);
    action->setStatusTip(QString::fromStdString(prompt.status));
    if (!prompt.tip.empty())
        action->setToolTip(QString::fromStdString(prompt.tip));
    // Triggering goes through ExecuteCommand, so the router's enabled check and customize mode
    // apply to menus, toolbars and keys alike.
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

// Always returns true. The order matters: actions before the customizer, the customizer before the
// bar state, and the panes before the layouts that place them.
bool CMainFrame::OnCreate()
{
    QStatusBar* status = statusBar();
    status->setMinimumHeight(kStatusBarMinimumHeight);
    new CLockKeyPanes(status);  // owned by the bar
    status->showMessage(QString::fromLatin1(kIdleText));
    // The listener can run after the status bar is gone; the QPointer becomes null then and the
    // message is skipped.
    CLongWork::SetDroppedInputListener([status = QPointer<QStatusBar>(status)] {
        if (status)
            status->showMessage(QString::fromLatin1(kInputDroppedText));
    });

    CreateMenuBar();
    CreateToolBars();
    CreateCustomizer();
    // Bars come back as they were left; the panes keep their first-start layout below.
    restoreState(CProfile::GetProfileBinary(kCommandBars, kBarState));
    // With nothing stored the default 1 shows the bar.
    status->setVisible(CProfile::GetProfileInt(kCommandBars, kStatusBarShown, 1) != 0);
    CreatePanes();
    // Needs CreateToolBars to have run. Hidden before the default layout is saved, so the
    // first-start default has it hidden; a stored normal layout restored next can show it again.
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
                // Stays hidden until RebuildRecentFileMenu has recent files to put before it.
                m_pRecentAnchor->setVisible(false);
            } else {
                menu->addAction(MakeAction(item.id, QString::fromUtf8(item.text)));
            }
        }
    }
    // Requires ID_VIEW_TOOLBAR and ID_VIEW_STATUS_BAR in the menu tables, or GetCommandAction
    // returns null here.
    GetCommandAction(ID_VIEW_TOOLBAR)->setCheckable(true);
    GetCommandAction(ID_VIEW_STATUS_BAR)->setCheckable(true);
    // Keys of the accelerator table whose commands have no menu item.
    MakeAction(ID_FILE_NEW, QStringLiteral("&New\tCtrl+N"));
    MakeAction(ID_EDIT_COPY, QStringLiteral("&Copy"))
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+C")), QKeySequence(QStringLiteral("Ctrl+Insert"))});
    MakeAction(ID_EDIT_PASTE, QStringLiteral("&Paste"))
        ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+V")), QKeySequence(QStringLiteral("Shift+Insert"))});
    // None of these are on a menu, so they are added to the window itself for their shortcuts to
    // fire.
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
        // A distinct object name per bar is what lets saveState and restoreState find it again.
        bar->setObjectName(QStringLiteral("ToolBar%1").arg(spec.id));
        bar->setIconSize(QSize(24, 24));
        for (int id : spec.commands) {
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            // With the current tables every toolbar command was already made by CreateMenuBar, so
            // this returns that action and the bar shares its text, shortcut and enabled state.
            QAction* action = MakeAction(id, QString());
            action->setIcon(ToolbarIcon(id));
            if (action->text().isEmpty())
                action->setText(action->iconText());
            bar->addAction(action);
        }
        m_toolBars[spec.id] = bar;
    }
}

// The defaults are captured before the stored customization is applied, so Reset brings back the
// bars as built rather than as the user left them.
void CMainFrame::CreateCustomizer()
{
    m_pCustomizer = new CCommandBarsCustomizer(this, int(MainMenuPopups().size()),
                                               [this](int id) { return GetCommandAction(id); });
    m_pCustomizer->SetDefaults(m_pCustomizer->Capture());
    // The user's toolbars must exist before the bar state places them.
    const auto stored = BarCustomization::FromJson(CProfile::GetProfileBinary(kCommandBars, kBarCustomization));
    if (stored)
        m_pCustomizer->Apply(*stored);
}

// The customization is written as soon as the sheet closes, not only when the window closes.
void CMainFrame::OnCustomize()
{
    CCustomizeSheet sheet(m_pCustomizer, MainMenuPopups(), [this](int id) { return GetCommandAction(id); }, this);
    sheet.DoModal();
    CProfile::WriteProfileBinary(kCommandBars, kBarCustomization, m_pCustomizer->Capture().ToJson());
    UpdateCommandUI();
}

void CMainFrame::CreatePanes()
{
    for (const PaneSpec& spec : kPanes) {
        const QString title = QString::fromUtf8(spec.title);
        auto* pane = new QDockWidget(title, this);
        pane->setObjectName(QStringLiteral("Pane%1").arg(spec.id));
        // Qt::Vertical stacks the two right-hand panes, Quick Steps above Quick Help in table
        // order.
        addDockWidget(spec.area, pane, Qt::Vertical);
        m_panes[spec.id] = pane;
    }
    CreateDocumentPanes();
    CreateHelpPane();
}

// The dialogs start without a parent; each is wrapped in a CPaneDialogHost, and OnPaneNotify asks
// the host to make the dialog's window when the pane becomes visible.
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
        pane->setWidget(new CPaneDialogHost(spec.dialog, spec.idTemplate, pane));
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

// Unlike the document panes, the help dialog is created from its template at once and set directly
// as the dock's widget.
void CMainFrame::CreateHelpPane()
{
    QDockWidget* pane = GetPane(IDP_QUICK_HELP);
    m_pHelpPane = new CHelpPaneDlg(pane);
    m_pHelpPane->Create(IDD_HELP_PANE, pane);
    pane->setWidget(m_pHelpPane);
}

// The kLayoutSave flag makes this run on the first start only; that first layout stays the one
// Reset Layout returns to.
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
    // An empty value means nothing is stored, and the layout stays as built.
    if (!layout.isEmpty())
        restoreState(layout);
}

// The stored customization is cleared so the next start does not apply it again; without a stored
// default only the bars are reset.
void CMainFrame::OnResetLayout()
{
    // Customised bars go back to how the program makes them.
    m_pCustomizer->Reset();
    CProfile::WriteProfileBinary(kCommandBars, kBarCustomization, QByteArray());
    const QByteArray layout = CProfile::GetProfileBinary(kDockingPaneLayouts, kLayoutDefault);
    if (!layout.isEmpty())
        restoreState(layout);
}

// Visible, non-floating panes in id order, since m_panes is a map.
std::vector<QDockWidget*> CMainFrame::DockedPanes() const
{
    std::vector<QDockWidget*> panes;
    for (const auto& [id, pane] : m_panes)
        if (!pane->isHidden() && !pane->isFloating())
            panes.push_back(pane);
    return panes;
}

void CMainFrame::KeepPaneSizes(const std::function<void()>& change)
{
    std::map<QDockWidget*, int> kept;
    for (QDockWidget* pane : DockedPanes())
        kept[pane] = pane->height();
    change();
    // The window lays itself out for the bar first; then the heights are set again, and once
    // more after a bar shown again has been polished and taken its size.
    layout()->activate();
    // Set once now so the first paint already has the kept heights.
    RestorePaneHeights(kept);
    PostCommand(this, [this, kept] { RestorePaneHeights(kept); });
}

// Example: Quick Steps kept 300 and Quick Help 200; hiding the status bar grows the right column
// to 310 + 210 = 520. Quick Steps is not lowest and gets 300; Quick Help is lowest and gets 520 -
// 300 = 220.
void CMainFrame::RestorePaneHeights(const std::map<QDockWidget*, int>& kept)
{
    // Every pane keeps its height but the lowest of its column, which takes what the bar gave
    // or took, so the splitters stay where the user left them.
    const std::vector<QDockWidget*> docked = DockedPanes();
    QList<QDockWidget*> panes;
    QList<int> heights;
    for (QDockWidget* pane : docked) {
        const auto own = kept.find(pane);
        // Nothing is resized when any docked pane was not recorded before the change.
        if (own == kept.end())
            return;  // the panes changed meanwhile
        int column = 0, keptAbove = 0;
        bool lowest = true;
        for (QDockWidget* other : docked) {
            // Panes in the same dock area count as one column.
            if (dockWidgetArea(other) != dockWidgetArea(pane))
                continue;
            column += other->height();
            if (other != pane)
                keptAbove += kept.at(other);
            // The lowest pane is the one with no other pane of its area below it.
            if (other != pane && other->y() > pane->y())
                lowest = false;
        }
        panes.append(pane);
        // std::max keeps at least 1 when the bar took more than the lowest pane had.
        heights.append(lowest ? std::max(1, column - keptAbove) : own->second);
    }
    if (!panes.isEmpty())
        resizeDocks(panes, heights, Qt::Vertical);
}

void CMainFrame::ShowPane(int id)
{
    if (QDockWidget* pane = GetPane(id)) {
        pane->show();
        // raise brings a tabbed pane to the front of its tab group.
        pane->raise();
    }
}

void CMainFrame::ShowAtStoredPlacement()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const auto stored = ReadFramePlacement();
    // UsablePlacement checks the stored rectangle against the work area and every screen; no
    // stored or usable placement leads to the fallback.
    const auto rect = stored ? UsablePlacement(*stored, WorkArea(), screens) : std::nullopt;
    if (rect) {
        setGeometry(*rect);
        show();
    } else {
        // The normal size to come back to, and the size when no window manager maximises.
        const QRect area = WorkArea();
        // Insets a tenth on each side: a 1920x1040 work area gives a normal size of 1536x832.
        setGeometry(area.adjusted(area.width() / 10, area.height() / 10, -area.width() / 10, -area.height() / 10));
        showMaximized();
    }
}

void CMainFrame::SaveFrameState()
{
    CProfile::WriteProfileBinary(kCommandBars, kBarCustomization, m_pCustomizer->Capture().ToJson());
    CProfile::WriteProfileBinary(kCommandBars, kBarState, saveState());
    CProfile::WriteProfileInt(kCommandBars, kStatusBarShown, statusBar()->isVisible() ? 1 : 0);
    FramePlacement placement;
    // A window closed minimised comes back as it was before.
    placement.status = (windowState() & Qt::WindowMaximized) ? kShowMaximized : kShowNormal;
    // Stored relative to the work area's top-left, as ShowAtStoredPlacement expects; a geometry
    // that is not valid is not written.
    placement.normal = normalGeometry().translated(-WorkArea().topLeft());
    if (placement.normal.isValid())
        WriteFramePlacement(placement);
}

bool CMainFrame::event(QEvent* event)
{
    // A menu item without a tip, or none hot any more: the bar reads "Ready" again.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? QString::fromLatin1(kIdleText) : tip);
        // Returning true keeps QMainWindow's own handling from showing the empty tip.
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // When SaveModified returns false the close is cancelled and nothing is saved.
    if (m_pFrameDocument && !m_pFrameDocument->SaveModified()) {
        event->ignore();
        return;
    }
    SaveFrameState();
    if (m_pFrameDocument)
        m_pFrameDocument->OnCloseDocument();
    event->accept();
}

void CMainFrame::SetPaneDocumentAfterPaint(CTonalithDoc* document)
{
    if (!m_pView->isVisible()) {
        SetPaneDocument(document);
        return;
    }
    // The view paints the new picture now; the panes render their copies once that is on the
    // screen, under the wait cursor. A later hand-over to the panes cancels this one.
    m_pView->viewport()->repaint();
    // Each call takes a new generation. Example: two opens in a row post generations 1 and 2; the
    // first callback sees 2 and returns, and the one wait cursor stays until the second finishes.
    const int generation = ++m_nPaneGeneration;
    if (!m_pPaneWait)
        m_pPaneWait = std::make_unique<CWaitCursor>();
    PostCommand(this, [this, document, generation] {
        if (generation != m_nPaneGeneration)
            return;
        // A big picture's copies take a while: the windows repaint meanwhile, the panes with
        // the copies they had, and what the user does waits for the end.
        const CRepaintingWork work;
        SetPaneDocument(document);
    });
}

void CMainFrame::SetPaneDocument(CTonalithDoc* document)
{
    // Also bumps the generation, so a hand-over still posted by SetPaneDocumentAfterPaint is
    // dropped.
    ++m_nPaneGeneration;
    // The QPointer members turn null when their dialog is deleted, so each pane is checked.
    if (m_pQuickSteps)
        m_pQuickSteps->SetDocument(document);
    if (m_pFileSettings)
        m_pFileSettings->SetDocument(document);
    if (m_pHelpPane)
        m_pHelpPane->SetDocument(document);
    m_pDocument = document;
    // Ends the wait cursor started by SetPaneDocumentAfterPaint.
    m_pPaneWait.reset();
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

// Old entries are erased from m_actions and deleted first; otherwise MakeAction would return them
// with their old texts.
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
    // Inserting backwards before the previous insert keeps the order: for files a and b, "&2 b"
    // goes before the anchor, then "&1 a" before it.
    for (int i = files.size() - 1; i >= 0; --i) {
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i]));
        // Entry i uses command id ID_FILE_MRU_FILE1 + i.
        QAction* action = MakeAction(ID_FILE_MRU_FILE1 + i, text);
        m_pFileMenu->insertAction(before, action);
        before = action;
        m_recentActions.prepend(action);
    }
}

// Runs on clipboard changes, menu openings and after each command, so enabled states follow the
// router at those times.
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
    // Disabled commands and any command while the customizer is in customize mode do nothing.
    if (!m_router.IsEnabled(id) || (m_pCustomizer && m_pCustomizer->IsCustomizeMode()))
        return;
    m_router.Route(id);
    UpdateCommandUI();
}

// Returns false for ids it does not handle.
bool CMainFrame::OnCommand(int id)
{
    switch (id) {
    case ID_SHOW_QUICK_STEPS: ShowPane(IDP_QUICK_STEPS); return true;
    case ID_SHOW_QUICK_HELP: ShowPane(IDP_QUICK_HELP); return true;
    case ID_SHOW_FILE_SETTINGS: ShowPane(IDP_FILE_SETTINGS); return true;
    case ID_RESET_LAYOUT: OnResetLayout(); return true;
    case ID_CUSTOMIZE: OnCustomize(); return true;
    case ID_VIEW_TOOLBAR: {
        QToolBar* bar = GetToolBar(IDR_MAINFRAME);
        // The toggle runs inside KeepPaneSizes so the splitters between panes stay put.
        KeepPaneSizes([bar] { bar->setVisible(!bar->isVisible()); });
        return true;
    }
    case ID_VIEW_STATUS_BAR:
        KeepPaneSizes([this] { statusBar()->setVisible(!statusBar()->isVisible()); });
        return true;
    case ID_APP_EXIT: close(); return true;
    default: return false;
    }
}

// The frame's own commands are always enabled; std::nullopt gives no answer for other ids.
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
    case ID_CUSTOMIZE:
        return true;
    default:
        return std::nullopt;
    }
}
