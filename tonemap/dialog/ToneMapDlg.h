#pragma once
// The "Tone Mapping" dialog (template 188) on top of the tone-mapping engine: method radios
// with six parameter rows whose meaning follows the method, the preview, gamma, the three
// curve editors, the finishing switches, Quick / 2x Fine / Full renders and the settings
// files. It sets the engine's inputs from its controls before every render and implements
// the engine's host (progress strip, repaint, result windows, messages).
// Members by file: ToneMapDlg.cpp set-up, commands, notifications and keys; ...Methods.cpp
// the method switch; ...Render.cpp render requests and result windows; ...Settings.cpp "S",
// "L" and the captions loading refreshes; ...Curves.cpp gamma, curves and menus;
// ...Exchange.cpp data exchange; ...Host.cpp the engine's host.

#include "platform/base/FileFailure.h"
#include "platform/qt/LongWork.h"
#include "tonemap/dialog/MemoryBar.h"
#include "tonemap/dialog/PendingBatchAdd.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "ui/CaptionStatic.h"
#include "ui/CurveWnd.h"
#include "ui/ImagePreviewStatic.h"
#include "ui/SkinDialog.h"
#include "ui/ThumbnailGrid.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CBatchPanelDlg;
class CBwMixerDlg;
class CExportTypeDlg;
class CLightMaskDlg;
class CLightTunerDlg;
class CNewBatchSetDlg;
class CNoiseReductionDlg;
class CResizeHdrDlg;
class CSampleWnd;
class CSkinButton;
class IBatchRunHost;
class IToneMapDocument;
struct BatchListEntry;
class QLineEdit;
struct ToneSettings;

class CToneMapDlg : public CSkinDialog, public CToneMapEngine, public IToneMapHost {
    Q_OBJECT

public:
    explicit CToneMapDlg(QWidget* parent = nullptr);
    ~CToneMapDlg() override;

    // --- Operations other parts of the dialog family call ---
    void OnQuick();
    void UpdateMethodControls();
    void UpdateEyeCatchingCaption();
    void UpdateVividCaption();
    void UpdateFilterButtons();
    void UpdateFilterCaption();
    void UpdateKelvinCaption();
    static bool FilterHasMixer(int filter);
    void ShowOpenSavedButton(int nCmdShow);
    void SetViewBatchCaption(const QString& text);
    void RefreshDocument();

    // Every preview and final picture. A request that arrives while a render runs (the render
    // pumps messages) runs after it; only the latest such request is kept.
    void Render(int type, bool updateData);
    // A render runs, or a final render's work (render and save) is not over yet.
    bool IsRendering() const { return m_bRendering || m_nFinalScopes > 0; }
    // Held for the whole of a final render and what follows it (Process's save, the batch run):
    // it is long work (CLongWork) throughout, so what the user does meanwhile waits for its end.
    // Requests the dialog itself held (a refresh, a close, Process) run at the end.
    class FinalRenderScope {
    public:
        explicit FinalRenderScope(CToneMapDlg& dialog);
        ~FinalRenderScope();
        FinalRenderScope(const FinalRenderScope&) = delete;
        FinalRenderScope& operator=(const FinalRenderScope&) = delete;

    private:
        CToneMapDlg& m_dialog;
        std::optional<CLongWork> m_work;
    };
    // Result windows (the engine calls these after a Full or 2x Fine render).
    void ShowFinePreview() override;
    void OpenFullPreview() override;
    // The floating panels over the preview (ToneMapDlgPanels.cpp). Closing one through its
    // own button or the opener takes its values; CloseFloatingPanels discards them.
    void OnLightTuner();
    void CloseLightTuner();
    void OnBwMixer();
    void CloseBwMixer();
    void CloseFloatingPanels();
    CLightTunerDlg* m_pLightTuner = nullptr;
    CBwMixerDlg* m_pBwMixer = nullptr;
    // "Light Mask Settings...", the "NR" check and its ">" button.
    void OnLightMaskSettings();
    void OnNoiseReduction();
    void OnNoiseOptions();

    // "Process" and the saves it shares with "Full" and the batch run (ToneMapDlgProcess.cpp).
    // SaveResult writes the last final render and returns the writer's result; a failure has
    // been reported to the user. A batch output never follows a link; a chosen name does.
    bool SaveResult(const QString& path, LinkRule links = LinkRule::kFollow);
    // Seconds since the previous call.
    double LapTime();
    void OnOpenSavedImage();

    // "360 Pano" (ToneMapDlgPano.cpp). The widen functions work on the engine's pseudo-HDR
    // copy; a negative count undoes a widening. False when there is no such picture or no memory.
    void OnPano360();
    bool WidenPano8(int columns);
    bool WidenPano16(int columns);
    void UndoPanoWiden();

    // The memory bar's store and recall clicks (ToneMapDlgMemory.cpp).
    void StoreMemorySlot();
    void LoadMemorySlot();

    // Samples (ToneMapDlgSamples.cpp): a click on the preview opens a sample window with a
    // snapshot of the settings; a click on the sample's picture restores them.
    void OnSample();
    QByteArray StoreSnapshot();
    // False (and nothing of the settings applied) when the snapshot does not read back.
    bool LoadSnapshot(const QByteArray& snapshot);
    bool RestoreSample(const QByteArray& snapshot);

    // "Resize..." of the source: the document's HDR image or the pseudo-HDR photograph.
    void OnResize();

    // Settings files ("S" and "L").
    void OnSaveSettings();
    void OnLoadSettings();
    // Applies a checked record to the engine, then refreshes every control and renders.
    void ApplySettings(const ToneSettings& settings);
    // The controls after a stream was applied to the engine; no render.
    void ShowAppliedSettings(const ToneSettings& settings);
    // A batch run loads every item into the dialog; afterwards the dialog shows, and remembers
    // for every method, what it did before the run.
    void RestoreSettings(const ToneSettings& shown, const CParameterBlocks& remembered);

    // Batch sets (ToneMapDlgBatch.cpp): "Add to Batch", "View Batch", and loading a set and an
    // item. The files and the folder are the batch store's; these put them into the dialog.
    void OnAddToBatch();
    void OnViewBatch();
    // Dialog 206: the folder (made, and remembered) and setPath (no extension); false: cancelled.
    bool AskNewBatchSet(QString& folder, QString& setPath);
    static void CreateFolderPath(const QString& folder);
    // False (nothing changed) when the set cannot be read or the document keeps its picture;
    // with folderBusy, also while another program changes the set's folder (*folderBusy set).
    bool LoadBatchSet(const QString& setFile, std::string* reason = nullptr, bool* folderBusy = nullptr);
    // Loads the set unless its source is in the dialog already.
    bool SwitchBatchSet(const QString& setFile, std::string* reason = nullptr, bool* folderBusy = nullptr);
    // Applies the item; with render a Quick preview follows. False (nothing applied) on failure.
    bool ReadBatchItem(const QString& itemPath, bool render = true, std::string* reason = nullptr);
    // The document's question before a run loads HDR sets over its unsaved picture; false: stop.
    bool ConfirmBatchRunSources(const std::vector<BatchListEntry>& items);
    void HideBatchPanel();
    // The modal helpers of batch sets; tests replace them.
    virtual int RunNewBatchSetDialog(CNewBatchSetDlg& dialog);
    virtual int RunExportTypeDialog(CExportTypeDlg& dialog);
    void ShowHelpPage(const char* page);
    CBatchPanelDlg* m_pBatchPanel = nullptr;
    // The batch run in progress (its cancel is seen inside renders); null otherwise.
    IBatchRunHost* m_pBatchRun = nullptr;

    // The pickers (ToneMapDlgPickers.cpp) and colour matching (ToneMapDlgColorMatch.cpp).
    void OnFilterButton();
    void OnKelvin();
    void OnMatchColor();
    void OnMatchColorPicked(int index);
    void StoreMatchPreset();
    void DestroyPickers();
    bool IsPickerOpen(const CThumbnailGrid& picker) const;
    // The colour-match picker's fixed items; profiles follow.
    enum { kMatchItemCancel, kMatchItemLoad, kMatchItemStore, kMatchItemDelete, kMatchFirstProfileItem };

    // Data exchange between the controls and the members (TRUE: controls to members).
    void UpdateData(bool saveAndValidate);
    // The engine inputs that live in controls: gamma and strength positions, curve tables.
    void SetEngineInputs();

    // --- Dialog members ---
    IToneMapDocument* m_pDocument = nullptr;
    QString m_strSourcePath;
    // The photographs the source was made from: no proposed save name is one of theirs.
    std::vector<std::string> m_sourcePictures;
    int m_bSourceResized = 0;
    int m_bBatchView = 0;
    QString m_batchSetFile;
    // Sample windows in creation order; the count numbers the next one, so closed ones stay.
    std::vector<QPointer<CSampleWnd>> m_samples;
    int m_bSameAsLastSample = 0;
    QString m_strLastSaved;
    int m_nPrevMethod = -2;
    double m_dLapStart = 0;
    CImagePreviewStatic m_preview;
    CMemoryBar m_memoryBar;
    CCurveWnd m_curvesEditor;
    CCurveWnd m_equalizerEditor;
    CCurveWnd m_hueShiftEditor;
    CCaptionStatic m_captionSettings;
    CCaptionStatic m_captionMethod;
    CThumbnailGrid m_filterPicker;
    CThumbnailGrid m_kelvinPicker;
    CThumbnailGrid m_matchPicker;

    // The rows' control ids, row 1 first.
    static const int kRowSliders[6];
    static const int kRowEdits[6];
    static const int kRowCaptions[6];

signals:
    // After every finished render request (tests and the gallery wait on it).
    void RenderFinished(int type);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void OnTimer(int id) override;
    void OnCancel() override;
    void OnOK() override;
    void OnDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The wheel scrolls whichever picker is open.
    void wheelEvent(QWheelEvent* event) override;

    // Where "S" writes and "L" reads; empty when the user cancelled. Tests replace it.
    virtual QString AskSettingsPath(bool save);
    // Where "Process" writes (the extension completed); empty when the user cancelled.
    virtual QString AskOutputPath();
    // Hands a saved file to the desktop's viewer; false when nothing could open it.
    virtual bool OpenWithDesktop(const QString& path);
    // "Load Image" and "Store As Preset" ask through these; tests replace them.
    virtual QString AskMatchImagePath();
    virtual bool AskPresetName(QString& name);
    // The modal helpers' runs; tests replace them.
    virtual int RunLightMaskDialog(CLightMaskDlg& dialog);
    virtual int RunNoiseReductionDialog(CNoiseReductionDlg& dialog);
    virtual int RunResizeDialog(CResizeHdrDlg& dialog);
    // The message boxes of the dialog.
    int MessageBox(const std::string& text, unsigned type) override;

    // IToneMapHost.
    void SetStatus(const std::string&) override {}
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool CheckCancel() override;
    void PumpMessages() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void SetPreviewProgress(int percent) override;
    void RepaintPreview(bool eraseBackground) override;
    void RenderQuickPreview() override;

private:
    void SetUpProfileFolder();
    // Closes panels and the other pickers before picker opens; false when there is no picture
    // or picker was open (it is closed now).
    bool PreparePickerOpening(CThumbnailGrid& picker);
    void ShowPickerGrid(CThumbnailGrid& picker);
    void OpenOrClosePicker(CThumbnailGrid& picker);
    void ClosePicker(CThumbnailGrid& picker);
    bool OnPickerNotify(QWidget* sender, unsigned pos);
    void OnLoadMatchImage();
    void OnDeleteMatchProfile();
    // After a settings stream was applied: the strength slider, the inset, and one message for
    // a named profile that could not be read.
    void ShowStreamMatch(const ToneSettings& settings);
    bool ResizeHdrSource();
    bool ResizePicture();
    void CreateEditors();
    void SetUpGamma();
    void ApplyPseudoHdrLook();
    void ApplyBatchSetLook();
    // Radios 1107, 1042, 1106, 1045 and the captions of 1040, 1041 for the source's kind.
    void ShowMethodsForSource();
    void CreateBatchPanel();
    // Add to Batch, tried now and, while another program holds the batch folder, again from
    // the timer (the window's thread never waits on the lock); see PendingBatchAdd.h.
    // As the batch panel reads its list again: every half second, ten more tries at most.
    static constexpr int kBatchAddTimer = 1;
    static constexpr int kBatchAddDelayMs = 500;
    static constexpr int kBatchAddRetries = 10;
    void OnBatchAddTimer();
    void TryPendingBatchAdd();
    bool ReplacePendingBatchSet(PendingBatchAdd& add);
    void AddPendingBatchItem(PendingBatchAdd& add);
    // The folder was busy: true when the add is tried again later (its set taken first).
    bool RetryPendingBatchAdd(PendingBatchAdd& add, const FileFailure& failure);
    bool ConfirmSetReplacesImage(const std::string& setFile);
    bool IsNoImage() const;
    // Text and visibility of any control, plain statics included (the skin's operations reach
    // only the skinned ones).
    void SetItemText(int id, const QString& text);
    CSkinButton* SkinButton(int id) const;
    QLineEdit* SkinEdit(int id) const;
    void ShowItem(int id, bool shown);

    int ReadMethodFromControls();
    void OnMethodRadio();
    void OnResetMethod();
    void ApplyRowSpecs(int method);
    void SetRowShown(int row, bool shown);

    void RenderNow(int type, bool updateData);
    // The refresh and the close asked for while rendering, once nothing renders any more.
    void RunHeldRequests();
    // Closes an open panel, taking its values (which renders Quick); true when one was open.
    bool ClosePanelsBeforeRender();
    // The panels' base picture: a Quick render of the current settings, the preview left as it was.
    void RenderPanelBase(CBitmapImage& base);
    bool m_bLightMaskTableNew = false;
    void Refresh();
    void OnFine2x();
    void OnFull();
    void RepaintEditors();
    void CreateMemoryBar();
    bool WidenSource();
    void RestoreDocumentImage();
    void RestartFromSource();
    void SaveMemoryFile();
    void OnMemoryBar(unsigned position);

    void OnCurveCheck(int checkId);
    void OnResetCurve(int resetId);
    void OnRandomCurve();
    void OnRandomHueCurve();
    void OnResetGamma();
    void OnEqualizerScale();
    void OnSwitchAndRender(int checkId);
    void OnVividMenu();
    void OnLightMaskMenu();
    int TrackMenuAt(int buttonId, const std::vector<std::pair<int, QString>>& items, int checkedId,
                    const std::vector<int>& greyedIds);

    CCurveWnd& EditorOfCheck(int checkId);
    void CopyEngineCurvesToEditors();
    void SetEqualizerScaleText();

    void WriteEditDouble(int id, double value);
    void ReadEditDouble(int id, double& value) const;

    std::map<int, std::pair<QString, double>> m_editValues;
    Qt::KeyboardModifiers m_clickModifiers;
    bool m_bRendering = false;
    int m_nFinalScopes = 0;
    bool m_bRefreshPending = false;
    bool m_bClosePending = false;
    std::unique_ptr<PendingBatchAdd> m_pendingBatchAdd;
    bool m_bProcessPending = false;
    int m_pendingType = -1;
    bool m_pendingUpdateData = false;
    int m_nWaitCursor = 0;
};
