#pragma once
// The main window: menu bar, the "Standard" and "Image" toolbars, status bar, the view in the
// middle and three docking panes. Keeps its placement, bars and the pane layout "Default";
// routes commands view -> document -> frame -> application.

#include "app/CommandRouter.h"
#include "app/CommandTarget.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CFileSettingsDlg;
class CHelpPaneDlg;
class CCommandBarsCustomizer;
class CWaitCursor;
class CQuickStepsDlg;
class CTonalithDoc;
class CTonalithView;
class QAction;
class QDockWidget;
class QMenu;
class QToolBar;

class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT

public:
    CMainFrame(CTonalithDoc* document, CCmdTarget* application);
    ~CMainFrame() override;

    // Builds bars, panes and layouts; false when a part could not be made.
    bool OnCreate();
    // Shows the window at its stored placement, or maximised.
    void ShowAtStoredPlacement();
    // Saves bars and placement.
    void SaveFrameState();

    CTonalithView* GetView() const { return m_pView; }
    QAction* GetCommandAction(int id) const;
    QToolBar* GetToolBar(int id) const;
    QDockWidget* GetPane(int id) const;
    CHelpPaneDlg* GetHelpPane() const { return m_pHelpPane; }
    CCommandBarsCustomizer* GetCustomizer() const { return m_pCustomizer; }
    CTonalithDoc* GetPaneDocument() const { return m_pDocument; }
    CQuickStepsDlg* GetQuickStepsDlg() const;
    CFileSettingsDlg* GetFileSettingsDlg() const;

    void SetPaneDocument(CTonalithDoc* document);
    // After an open: the view paints the picture first, the panes follow on the next turn of
    // the event loop (at once when the window is not on the screen).
    void SetPaneDocumentAfterPaint(CTonalithDoc* document);
    void UpdateNavigator();
    void RefreshTonePreview();
    void ShowHelpPage(const QString& page);
    void OnDocumentChanged();
    void RebuildRecentFileMenu();
    // Re-evaluates which commands are enabled and checked.
    void UpdateCommandUI();
    void ExecuteCommand(int id);

    bool OnCommand(int id) override;
    std::optional<bool> IsCommandEnabled(int id) const override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* MakeAction(int id, const QString& text);
    void CreateMenuBar();
    void CreateToolBars();
    void CreatePanes();
    void CreateHelpPane();
    void CreateDocumentPanes();
    // A pane was shown: its dialog's window is made at the first show.
    void OnPaneNotify(int id);
    void SaveDefaultLayoutOnce();
    void LoadNormalLayout();
    void OnResetLayout();
    void CreateCustomizer();
    void OnCustomize();
    void ShowPane(int id);
    // Runs change (a bar shown or hidden) without moving the splitters between the panes.
    void KeepPaneSizes(const std::function<void()>& change);
    void RestorePaneHeights(const std::map<QDockWidget*, int>& kept);
    std::vector<QDockWidget*> DockedPanes() const;

    CTonalithDoc* m_pDocument = nullptr;
    CTonalithDoc* m_pFrameDocument;
    CCmdTarget* m_pApplication;
    CTonalithView* m_pView = nullptr;
    CCommandRouter m_router;
    std::map<int, QAction*> m_actions;
    std::map<int, QToolBar*> m_toolBars;
    std::map<int, QDockWidget*> m_panes;
    CHelpPaneDlg* m_pHelpPane = nullptr;
    CCommandBarsCustomizer* m_pCustomizer = nullptr;
    int m_nPaneGeneration = 0;
    std::unique_ptr<CWaitCursor> m_pPaneWait;
    QPointer<CQuickStepsDlg> m_pQuickSteps;
    QPointer<CFileSettingsDlg> m_pFileSettings;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentAnchor = nullptr;
    QList<QAction*> m_recentActions;
};
