/*
 * Sets up the Tone Mapping dialog and routes its input. The constructor records the preview
 * placeholder's template size. OnInitDialog reads switches from the profile, builds the editors,
 * gamma and controls, then starts a timer whose first tick runs the first Quick render or opens
 * the batch view. Commands and slider notifications go to the handlers in the dialog's other
 * files, and ActionForChange decides whether a slider change refreshes, renders Quick or waits.
 * While a final render is under way, timer ticks and every command except Close are ignored, and
 * Close is held until rendering is over.
 */
#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "tonemap/batch/BatchRun.h"
#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/SampleWnd.h"
#include "tonemap/dialogcore/RefreshRule.h"
#include "ui/SkinButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

// These are the control ids of the six parameter rows. OnHScroll searches kRowSliders to recognise
// a row slider.
const int CToneMapDlg::kRowSliders[6] = {IDC_TM_ROW1_SLIDER, IDC_TM_ROW2_SLIDER, IDC_TM_ROW3_SLIDER,
                                          IDC_TM_ROW4_SLIDER, IDC_TM_ROW5_SLIDER, IDC_TM_ROW6_SLIDER};
const int CToneMapDlg::kRowEdits[6] = {IDC_TM_ROW1_EDIT, IDC_TM_ROW2_EDIT, IDC_TM_ROW3_EDIT,
                                        IDC_TM_ROW4_EDIT, IDC_TM_ROW5_EDIT, IDC_TM_ROW6_EDIT};
const int CToneMapDlg::kRowCaptions[6] = {IDC_TM_ROW1_CAPTION, IDC_TM_ROW2_CAPTION, IDC_TM_ROW3_CAPTION,
                                           IDC_TM_ROW4_CAPTION, IDC_TM_ROW5_CAPTION, IDC_TM_ROW6_CAPTION};

namespace {
// Timer id 0 serves the first render; kBatchAddTimer is 1, so the two ids never clash.
constexpr int kFirstRenderTimer = 0;
constexpr int kFirstRenderDelayMs = 100;
// IsNoImage treats a pseudo-HDR source of exactly this width and height as no image.
constexpr int kNoImageSide = 123;
constexpr int kGammaMinPos = 40;
constexpr int kGammaMaxPos = 260;
constexpr int kGammaDefaultPos = 100;
constexpr int kStrengthMaxPos = 255;

// Returns the control's template size in pixels at origin 0,0, or an empty rect when the template
// has no control with that id.
QRect TemplatePixels(const DialogTemplate* dialogTemplate, int id)
{
    for (const DialogControlRow& row : dialogTemplate->controls)
        if (row.id == id)
            return QRect(0, 0, DluToPixelsX(row.w), DluToPixelsY(row.h));
    return {};
}
}  // namespace

CToneMapDlg::CToneMapDlg(QWidget* parent) : CSkinDialog(IDD_TONEMAP, parent)
{
    // The dialog is its own engine host, since it implements IToneMapHost.
    SetHost(this);
    // The preview's area comes from the template, never from the screen: blur radii scale with it.
    const QRect placeholder = TemplatePixels(Template(), IDC_TM_PREVIEW);
    m_nPlaceholderWidth = placeholder.width();
    m_nPlaceholderHeight = placeholder.height();
}

CToneMapDlg::~CToneMapDlg()
{
    // Undoes set-up in reverse: stops filtering application events, detaches as host, and gives
    // the document its image back. The document is refreshed when a batch set was loaded or the
    // source was resized.
    qApp->removeEventFilter(this);
    SetHost(nullptr);
    RestoreDocumentImage();
    if (!m_batchSetFile.isEmpty() || m_bSourceResized)
        RefreshDocument();
}

bool CToneMapDlg::OnInitDialog()
{
    // Method defaults come first, then the switches from the profile. Noise reduction always
    // starts off. Its amount is stored in hundredths, so the default 750 gives 7.5.
    SetMethodDefaults(kAllMethods);
    m_bClarity = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kClarity, 0) ? 1 : 0;
    m_bDehaze = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kHaze, 0) ? 1 : 0;
    m_bNoiseReduction = 0;
    m_dNoiseAmount = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kDenoiseValue, 750) / 100.0;
    CSkinDialog::OnInitDialog();
    // Seeds std::rand from the clock, so random sequences differ between runs.
    std::srand(unsigned(std::time(nullptr)));

    SubclassDlgItem(IDC_TM_SETTINGS_CAPTION, &m_captionSettings);
    SubclassDlgItem(IDC_TM_METHOD_CAPTION, &m_captionMethod);
    m_preview.m_bNavigator = false;
    // The preview is laid over the template placeholder. Its clicks arrive in OnHScroll as
    // SB_THUMBPOSITION from m_preview and become samples.
    m_preview.CreateOver(this, GetDlgItem(IDC_TM_PREVIEW));
    m_preview.m_bClickNotify = true;
    CreateEditors();
    SetUpGamma();
    if (m_bPseudoHdr)
        ApplyPseudoHdrLook();
    // The strength slider runs 0..255, starts at 255 and is disabled.
    SetSliderRange(IDC_TM_MATCH_STRENGTH, 0, kStrengthMaxPos, kStrengthMaxPos);
    EnableSlider(IDC_TM_MATCH_STRENGTH, false);
    if (CSkinButton* filter = SkinButton(IDC_TM_FILTER))
        filter->m_bHighlighted = true;
    if (CSkinButton* mixer = SkinButton(IDC_TM_BW_MIXER))
        mixer->m_bAccent = mixer->m_bHighlighted = true;
    SetUpProfileFolder();
    EnableControl(IDC_TM_NR_OPTIONS, false);
    // This filter sees every application event; eventFilter keeps only those for this window. It
    // is removed in the destructor.
    qApp->installEventFilter(this);

    BeginWaitCursor();
    // This text stays until the first timer tick renders.
    m_preview.SetPlaceholderText(QStringLiteral("Preparing Data, Please Wait..."));
    UpdateData(false);
    UpdateMethodControls();
    m_curvesEditor.SetEditable(m_bCurves);
    m_equalizerEditor.SetEditable(m_bEqualizer);
    m_hueShiftEditor.SetEditable(m_bHueShift);
    ShowControl(IDC_TM_OPEN_SAVED, SW_HIDE);
    ShowItem(IDC_TM_MEMORY_BAR, false);
    CreateMemoryBar();
    m_bWant16Bit = 0;
    UpdateVividCaption();
    UpdateEyeCatchingCaption();
    UpdateFilterButtons();
    // The first render is deferred by 100 ms so the window can show first.
    SetTimer(kFirstRenderTimer, kFirstRenderDelayMs);
    EndWaitCursor();
    return true;
}

// Each editor is configured before CreateOver places it on its placeholder. The engine's curves
// are then copied in, and each editor is registered under its check box id.
void CToneMapDlg::CreateEditors()
{
    m_equalizerEditor.SetHueBackdrop(true, 0.0f);
    m_equalizerEditor.SetMidLineMode(true);
    m_equalizerEditor.SetDisplayOptions(true, false, false, false);
    m_equalizerEditor.CreateOver(this, GetDlgItem(IDC_TM_EQUALIZER_EDITOR));
    m_curvesEditor.SetDisplayOptions(true, true, false, false);
    m_curvesEditor.CreateOver(this, GetDlgItem(IDC_TM_CURVES_EDITOR));
    m_hueShiftEditor.SetHueBackdrop(true, 1.0f);
    m_hueShiftEditor.SetMidLineMode(true);
    m_hueShiftEditor.SetDisplayOptions(true, false, false, false);
    m_hueShiftEditor.CreateOver(this, GetDlgItem(IDC_TM_HUE_SHIFT_EDITOR));
    CopyEngineCurvesToEditors();
    AddDependentWindow(IDC_TM_EQUALIZER, &m_equalizerEditor);
    AddDependentWindow(IDC_TM_CURVES, &m_curvesEditor);
    AddDependentWindow(IDC_TM_HUE_SHIFT, &m_hueShiftEditor);
}

void CToneMapDlg::SetUpGamma()
{
    // The slider runs from 40 to 260, and both the default and the initial position are 100.
    SetSliderRange(IDC_GAMMA, kGammaMinPos, kGammaMaxPos, kGammaDefaultPos);
    LinkSliderEditFloat(IDC_GAMMA, IDC_GAMMA_EDIT, 100.0, 0);
    SetSliderPos(IDC_GAMMA, kGammaDefaultPos);
    SetSliderDragMode(IDC_GAMMA, true, false, 1.0f);
}

void CToneMapDlg::ApplyPseudoHdrLook()
{
    setWindowTitle(m_bBatchView ? QStringLiteral("Batch View") : QStringLiteral("Pseudo HDR tone-mapping"));
    ShowMethodsForSource();
}

void CToneMapDlg::ShowMethodsForSource()
{
    // A pseudo-HDR source disables four methods, leaving Eye-Catching and Ultra-Contrast, whose
    // captions get a "Ps" prefix.
    const bool pseudo = m_bPseudoHdr != 0;
    for (int id : {IDC_TM_SMOOTH_COMPRESSOR, IDC_TM_AUTO_ADAPTIVE, IDC_TM_PHOTOGRAPHIC, IDC_TM_HUMAN_EYE})
        EnableControl(id, !pseudo);
    SetControlText(IDC_TM_EYE_CATCHING, pseudo ? QStringLiteral("Ps Eye-Catching") : QStringLiteral("Eye-Catching"));
    SetControlText(IDC_TM_ULTRA_CONTRAST, pseudo ? QStringLiteral("Ps Ultra-Contrast") : QStringLiteral("Ultra-Contrast"));
}

CSkinButton* CToneMapDlg::SkinButton(int id) const
{
    // Both lookups return null when the control is missing or of another type, as qobject_cast
    // does.
    return qobject_cast<CSkinButton*>(FindSkinControl(id));
}

QLineEdit* CToneMapDlg::SkinEdit(int id) const
{
    return qobject_cast<QLineEdit*>(FindSkinControl(id));
}

void CToneMapDlg::SetItemText(int id, const QString& text)
{
    if (QWidget* control = GetSkinControl(id))
        SetWindowText(control, text);
}

void CToneMapDlg::ShowItem(int id, bool shown)
{
    if (QWidget* control = GetSkinControl(id))
        control->setVisible(shown);
}

bool CToneMapDlg::CheckCancel()
{
    // This is the engine's cancel poll: true only during a batch run that reports itself
    // cancelled.
    return m_pBatchRun && m_pBatchRun->Cancelled();
}

bool CToneMapDlg::IsNoImage() const
{
    return m_pPseudoSource8 && m_nPseudoWidth == kNoImageSide && m_nPseudoHeight == kNoImageSide;
}

void CToneMapDlg::OnTimer(int id)
{
    // The timer repeats: it comes again once the final render is over.
    if (m_nFinalScopes > 0)
        return;
    // Batch-add retries come on their own timer. Any id other than the first-render one goes to
    // the base class.
    if (id == kBatchAddTimer) {
        OnBatchAddTimer();
        return;
    }
    if (id != kFirstRenderTimer) {
        CSkinDialog::OnTimer(id);
        return;
    }
    // Killing the timer on its first real tick makes the first render happen once.
    KillTimer(id);
    if (m_bBatchView) {
        // The flag is cleared first, so it decides only this tick. Quick is skipped when there is
        // nothing to render.
        m_bBatchView = 0;
        if (!IsNoImage())
            OnQuick();
        OnViewBatch();
        if (IsNoImage())
            m_preview.SetPlaceholderText(
                QStringLiteral("To load data double-click on any batch Item in the Batch window..."));
    } else {
        OnQuick();
    }
    // The placeholder text stays only when there is no image.
    if (!IsNoImage())
        m_preview.SetPlaceholderText(QString());
    m_preview.Redraw(true);
}

bool CToneMapDlg::OnCommand(int id)
{
    // Only Close is taken while a final render runs (it waits for the save).
    if (m_nFinalScopes > 0 && id != IDCANCEL)
        return true;
    // Each case calls one handler and reports the command as handled. Ids not listed go to the
    // base class.
    switch (id) {
    case IDC_TM_EYE_CATCHING:
    case IDC_TM_ULTRA_CONTRAST:
    case IDC_TM_SMOOTH_COMPRESSOR:
    case IDC_TM_AUTO_ADAPTIVE:
    case IDC_TM_PHOTOGRAPHIC:
    case IDC_TM_HUMAN_EYE: OnMethodRadio(); return true;
    case IDC_TM_RESET_METHOD: OnResetMethod(); return true;
    case IDC_TM_QUICK: OnQuick(); return true;
    case IDC_TM_FINE: OnFine2x(); return true;
    case IDC_TM_FULL: OnFull(); return true;
    case IDC_TM_OPEN_SAVED: OnOpenSavedImage(); return true;
    case IDC_TM_PANO360:
        // The preview shows what the switch does.
        HideBatchPanel();
        OnPano360();
        return true;
    case IDC_TM_RESIZE: OnResize(); return true;
    case IDC_TM_CURVES:
    case IDC_TM_EQUALIZER:
    case IDC_TM_HUE_SHIFT: OnCurveCheck(id); return true;
    case IDC_TM_RESET_CURVES:
    case IDC_TM_RESET_EQUALIZER:
    case IDC_TM_RESET_HUE_SHIFT: OnResetCurve(id); return true;
    case IDC_TM_RANDOM_CURVE: OnRandomCurve(); return true;
    case IDC_TM_RANDOM_HUE: OnRandomHueCurve(); return true;
    case IDC_TM_EQUALIZER_SCALE: OnEqualizerScale(); return true;
    case IDC_TM_RESET_GAMMA: OnResetGamma(); return true;
    case IDC_TM_CLARITY:
    case IDC_TM_DEHAZE: OnSwitchAndRender(id); return true;
    case IDC_TM_LIGHT_MASK_MENU: OnLightMaskMenu(); return true;
    case IDC_TM_LIGHT_TUNER: OnLightTuner(); return true;
    case IDC_TM_BW_MIXER: OnBwMixer(); return true;
    case IDC_TM_NR: OnNoiseReduction(); return true;
    case IDC_TM_NR_OPTIONS: OnNoiseOptions(); return true;
    case IDC_TM_VIVID_MENU: OnVividMenu(); return true;
    case IDC_TM_SAVE_SETTINGS: OnSaveSettings(); return true;
    case IDC_TM_LOAD_SETTINGS: OnLoadSettings(); return true;
    case IDC_TM_FILTER: OnFilterButton(); return true;
    case IDC_TM_KELVIN: OnKelvin(); return true;
    case IDC_TM_MATCH_COLOR: OnMatchColor(); return true;
    case IDC_TM_ADD_TO_BATCH: OnAddToBatch(); return true;
    case IDC_TM_VIEW_BATCH: OnViewBatch(); return true;
    default: return CSkinDialog::OnCommand(id);
    }
}

void CToneMapDlg::OnDestroy()
{
    // An Add to Batch still waiting for the folder goes with the window.
    m_pendingBatchAdd.reset();
    // The batch panel is destroyed and its deletion deferred, and the pointer is cleared so
    // nothing reaches it again. The memory file is then saved and the document image restored
    // before the base class tears down the controls.
    if (m_pBatchPanel) {
        m_pBatchPanel->DestroyWindow();
        m_pBatchPanel->deleteLater();
        m_pBatchPanel = nullptr;
    }
    SaveMemoryFile();
    RestoreDocumentImage();
    CSkinDialog::OnDestroy();
}

void CToneMapDlg::OnCancel()
{
    // The batch run holds the dialog until it is over; Cancel in its progress window stops it.
    if (m_pBatchRun)
        return;
    // A render pumps messages; the dialog ends once it is back (and a final render saved).
    if (IsRendering()) {
        m_bClosePending = true;
        return;
    }
    CSkinDialog::OnCancel();
}

bool CToneMapDlg::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for widgets outside this dialog's window pass through untouched.
    if (!widget || widget->window() != this)
        return false;
    if (type == QEvent::KeyPress) {
        // Neither Esc nor Enter ends the dialog or runs "Process".
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    // Modifiers held while pressing or releasing on Human Eye are kept in m_clickModifiers.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
        watched == FindSkinControl(IDC_TM_HUMAN_EYE))
        m_clickModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    return false;
}

void CToneMapDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    if (sender == &m_memoryBar) {
        // Memory bar notifications with another code are dropped. After OnMemoryBar, handling
        // carries on below as for any other sender.
        if (code != CMemoryBar::kNotifyCode)
            return;
        OnMemoryBar(pos);
    }
    // A finished click on the preview ends its drag state and takes a sample; no render follows.
    if (sender == &m_preview) {
        if (code == SB_THUMBPOSITION) {
            m_preview.m_bDragging = false;
            OnSample();
        }
        return;
    }
    // Picker notifications end handling here.
    if (OnPickerNotify(sender, pos))
        return;
    const int id = ControlIdFromHwnd(sender);
    HideBatchPanel();
    // Any other change closes an open panel, taking its values (which renders).
    if (ClosePanelsBeforeRender())
        return;
    // Classifies the sender for ActionForChange. For example, a row slider at the end of its
    // scroll (code 8) gives QuickRender, but Nothing while tracking (code 5).
    ChangeSource source = ChangeSource::Other;
    if (id == IDC_GAMMA || id == IDC_TM_MATCH_STRENGTH)
        source = ChangeSource::GammaOrStrength;
    else if (sender == &m_curvesEditor || sender == &m_equalizerEditor || sender == &m_hueShiftEditor)
        source = ChangeSource::CurveEditor;
    else if (std::find(std::begin(kRowSliders), std::end(kRowSliders), id) != std::end(kRowSliders))
        source = ChangeSource::RowSlider;
    // The cost is the curve switches, a stale result and the current filter index.
    const RefreshCost cost{m_bCurves || m_bEqualizer || m_bHueShift, m_bResultStale != 0, m_nFilter};
    const ChangeAction action = ActionForChange(source, code, cost);
    // Refresh runs before the base class handles the notification. The Quick render runs only
    // after it.
    if (action == ChangeAction::Refresh)
        Refresh();
    CSkinDialog::OnHScroll(code, pos, sender);
    if (action == ChangeAction::QuickRender)
        OnQuick();
}
