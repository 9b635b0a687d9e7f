#pragma once
// The "Align Files" dialog: one picture pair at a time (the reference against one other
// picture) in the work area, with the automatic search, hand-set offsets and angle, pins that
// warp the picture locally, anti-ghosting masks, export of an aligned picture, the HDR Options
// and the Quick Preview. It is the window-free alignment engine plus its controls; OK applies
// every alignment to the records (all or nothing) and softens their masks.

#include "create/core/AlignEngine.h"
#include "create/core/MaskBrush.h"
#include "create/dialog/AlignImageStatic.h"
#include "create/dialog/WindowAlignHost.h"
#include "ui/CaptionStatic.h"
#include "ui/SkinDialog.h"
#include "ui/SkinListBox.h"

#include <functional>
#include <vector>

class QKeyEvent;
struct PairRenderInput;

class CAlignDlg : public CSkinDialog, public CWindowAlignHost, public CAlignEngine, public IAlignWorkAreaOwner {
    Q_OBJECT

public:
    explicit CAlignDlg(QWidget* parent = nullptr);
    ~CAlignDlg() override;

    // The merge options; the caller sets them before DoModal and reads them back after.
    int m_nWeighting = 0;
    int m_nResponse = 0;
    std::vector<float>* m_pWeightingTable = nullptr;
    std::vector<float>* m_pResponseTable = nullptr;
    bool m_bTablesReady = false;
    // Shows a help page of the Quick Help pane; may be empty.
    std::function<void(const QString& page)> m_showHelpPage;

    // Line 0 is selected at the start; OK asks only while a later line was never visited.
    int m_nHighestVisitedPair = 0;
    int m_nMaskTool = CAlignImageStatic::kToolPan;
    int m_nViewMode = 0;  // 0 Mix, 1 Diff
    int m_nZoom = 1;
    CMaskBrush m_brush;

    CAlignImageStatic m_workArea;
    CSkinListBox m_pairList;
    CCaptionStatic m_captionAuto;
    CCaptionStatic m_captionManual;
    CCaptionStatic m_captionMask;
    CCaptionStatic m_captionMaskActive;

    // The HDR Options dialog on quick copies around the view; true on OK.
    bool RunHdrOptions();
    void OnQuickPreview();
    void OnAdvancedOptions();

    void PaintMaskStroke(int x, int y, bool paint, bool continuing) override;
    CPoint GetViewPosition() const override { return {m_nViewX, m_nViewY}; }

    void SelectPair(SourceExposure* record) override;
    // Renders the view rectangle x0..x1, y0..y1 (all 0: the whole view) and repaints.
    void RenderPair(int x0, int y0, int x1, int y1);
    void ScrollViewTo(int x, int y, bool fast);
    void OnAddPin() override;
    void WarnPinMode();

    // Handlers by control, public so that tests can press them as the buttons do.
    void OnSelChangePairList();
    void OnChangeOffsetX();
    void OnChangeOffsetY();
    void OnChangeAngle();
    void OnResetOffsetX();
    void OnResetOffsetY();
    void OnResetAngle();
    void OnZoom(int zoom);
    void OnViewMode(int mode);
    void OnSetCentre();
    void OnAddVector();
    void OnClearVectors();
    void OnViewOption();
    void OnViewCorner(int id);
    void OnDeletePin();
    void OnDeleteAllPins();
    void OnStepPin(int step);
    void OnMaskPaint();
    void OnMaskErase();
    void OnMaskClear();
    void OnMaskBlur();
    void OnMaskFinish();
    void OnExportAligned();
    // An arrow key as the dialog takes it; false when it is not one of its keys.
    bool HandleArrowKey(int key, Qt::KeyboardModifiers modifiers);
    void OnOK() override;
    // Timer 1: the initial alignment of every pair, then the first pair shown again.
    void OnTimer(int id) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void OnDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Engine hooks.
    void ExchangeData() override;
    void ShowFields() override;
    void RenderPair() override { RenderPair(0, 0, 0, 0); }
    void SelectPairLine(int line) override;
    void KillTimer(int id) override { CSkinDialog::KillTimer(id); }

private:
    void SetUpControls();
    void ConnectEdits();
    void ShowHelpPage(const char* page) const;
    void ShowCentreLabel();
    void PushFieldsToSliders();
    void UpdatePinControls();
    void UpdateMaskControls();
    void SetMaskTool(int tool);
    void ShowMaskOverlay();
    // The reference crop where the view lies, and the current pair's mask when it fits the reference.
    PairRenderInput ReferenceRenderInput() const;
    void AfterOffsetEdit();
    void ChangeOffset(int& offset, int editId);
    void ResetOffset(int& offset);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    int EditInteger(int id) const;
    SourceExposure* PairRecord(int line) const;

    // Long operations pump messages; the first alignment waits until none runs.
    class BusyScope {
    public:
        explicit BusyScope(CAlignDlg& dialog) : m_dialog(dialog) { ++m_dialog.m_nBusy; }
        ~BusyScope() { --m_dialog.m_nBusy; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        CAlignDlg& m_dialog;
    };

    bool m_bWritingFields = false;
    int m_nBusy = 0;
};
