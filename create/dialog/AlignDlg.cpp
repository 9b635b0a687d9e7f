// Set-up, pairs, offsets and angle, the view and its rendering, and OK.

#include "create/dialog/AlignDlg.h"

#include "create/core/PairRender.h"
#include "create/dialog/DialogItemAccess.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/ControlProperties.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"
#include "ui/SkinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kInitialAlignTimer = 1;
constexpr int kInitialAlignDelay = 300;
// The offset sliders run from -50 to 50; typed and searched values may go further.
constexpr int kOffsetSliderRange = 50;
// With kAngleSliderScale the angle slider's -450 to 450 covers -4.50 to 4.50.
constexpr int kAngleSliderRange = 450;
constexpr double kAngleSliderScale = 100.0;
// Brush slider positions are diameter x kBrushScale: 100 to 800 give diameters 10 to 80.
constexpr int kBrushMin = 100;
constexpr int kBrushMax = 800;
constexpr int kBrushScale = 10;

// The file name without folder and extension, as the pair list shows it.
QString PairName(const std::string& path)
{
    // For "/photos/set/a_01.jpg" this gives "a_01".
    return QString::fromStdString(std::filesystem::path(path).stem().string());
}

// What the classic integer conversion makes of up to 32 characters: the leading number, else 0.
int LeadingInteger(const QString& text) { return std::atoi(text.left(32).toLocal8Bit().constData()); }

// The whole text as a finite number; false leaves value alone.
bool ParseAngle(const QString& text, double& value)
{
    bool ok = false;
    // Only the first 32 characters count, trimmed: " 1.25 " gives 1.25, while "1.2x" fails and
    // "inf" is refused by the finiteness test.
    const double parsed = text.left(32).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

}  // namespace

// The engine receives this dialog as its host, so engine hooks such as ExchangeData and ShowFields
// land on the overrides below.
CAlignDlg::CAlignDlg(QWidget* parent)
    : CSkinDialog(IDD_ALIGN, parent), CAlignEngine(static_cast<IAlignHost&>(*this))
{
    m_pDialogOwner = this;
}

CAlignDlg::~CAlignDlg() { qApp->removeEventFilter(this); }

bool CAlignDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_pairList.SubclassDlgItem(IDC_AL_PAIRS, this);
    SubclassDlgItem(IDC_AL_AUTO_CAPTION, &m_captionAuto);
    SubclassDlgItem(IDC_AL_MANUAL_CAPTION, &m_captionManual);
    SubclassDlgItem(IDC_AL_MASK_CAPTION, &m_captionMask);
    SubclassDlgItem(IDC_AL_MASK_CAPTION_ACTIVE, &m_captionMaskActive);
    // The controls are subclassed before SetUpControls and ConnectEdits touch them.
    SetUpControls();
    ConnectEdits();

    // The work area is laid over the placeholder control; FitImage sizes its buffer and
    // SetViewSize copies that size, which RenderPair later requires to match.
    m_workArea.CreateOver(this, GetDlgItem(IDC_AL_WORK_AREA));
    m_workArea.m_pOwner = this;
    m_workArea.FitImage();
    SetViewSize(m_workArea.m_image.GetWidth(), m_workArea.m_image.GetHeight());
    m_workArea.m_image.Fill(0);

    if (m_pReference) {
        for (SourceExposure* record : GetPairRecords())
            m_pairList.AddString(PairName(m_pReference->path) + QStringLiteral(" + ") + PairName(record->path));
        // Selected with the writing flag set, so currentRowChanged does not run
        // OnSelChangePairList here.
        SelectPairLine(0);
        CopyViewCrops(m_pReference, nullptr, false);
        SelectPair(PairRecord(0));
        MoveView(0, 0);
        const int rw = m_pReference->width, rh = m_pReference->height;
        // The view pans from the reference's left edge to its right: a reference 1000 wide in a
        // 400-wide view gives -300 to 300.
        SetSliderRange(IDC_AL_VIEW_X, m_nViewWidth / 2 - rw / 2, rw / 2 - m_nViewWidth / 2, 0);
        SetSliderRange(IDC_AL_VIEW_Y, m_nViewHeight / 2 - rh / 2, rh / 2 - m_nViewHeight / 2, 0);
        SetSliderDragMode(IDC_AL_VIEW_X, true, false, 1.0f);
        SetSliderDragMode(IDC_AL_VIEW_Y, true, false, 1.0f);
        RenderPair();
    }
    ShowCentreLabel();
    UpdatePinControls();
    UpdateMaskControls();
    // Installed on the whole application so that arrow keys reach eventFilter before any control
    // handles them.
    qApp->installEventFilter(this);
    SetTimer(kInitialAlignTimer, kInitialAlignDelay);
    return true;
}

void CAlignDlg::SetUpControls()
{
    SetChecked(IDC_AL_MOVEMENT, m_bMovement);
    SetChecked(IDC_AL_ROTATION, m_bRotation);
    SetChecked(IDC_AL_AUTO_BRIGHTNESS, m_bAutoBrightness);
    SetSliderRange(IDC_AL_OFFSET_X, -kOffsetSliderRange, kOffsetSliderRange, 0);
    LinkSliderEdit(IDC_AL_OFFSET_X, IDC_AL_OFFSET_X_EDIT, 1.0, 0);
    SetSliderRange(IDC_AL_OFFSET_Y, -kOffsetSliderRange, kOffsetSliderRange, 0);
    LinkSliderEdit(IDC_AL_OFFSET_Y, IDC_AL_OFFSET_Y_EDIT, 1.0, 0);
    SetSliderRange(IDC_AL_ANGLE, -kAngleSliderRange, kAngleSliderRange, 0);
    LinkSliderEditFloat(IDC_AL_ANGLE, IDC_AL_ANGLE_EDIT, kAngleSliderScale, 0);
    // Typed and searched values may lie outside the sliders' ranges.
    for (int id : {IDC_AL_OFFSET_X, IDC_AL_OFFSET_Y, IDC_AL_ANGLE})
        SetSliderDragMode(id, true, true, 0.5f);
    // The brush slider starts at the brush's diameter times 10: diameter 25 gives 250.
    SetSliderRange(IDC_AL_BRUSH, kBrushMin, kBrushMax, m_brush.GetDiameter() * kBrushScale);
    m_captionMaskActive.m_bActive = true;
}

void CAlignDlg::ConnectEdits()
{
    // Edit ids paired with their handlers, connected in one loop.
    const struct {
        int id;
        void (CAlignDlg::*handler)();
    } edits[] = {{IDC_AL_OFFSET_X_EDIT, &CAlignDlg::OnChangeOffsetX},
                 {IDC_AL_OFFSET_Y_EDIT, &CAlignDlg::OnChangeOffsetY},
                 {IDC_AL_ANGLE_EDIT, &CAlignDlg::OnChangeAngle}};
    for (const auto& edit : edits)
        if (auto* line = qobject_cast<QLineEdit*>(GetSkinControl(edit.id)))
            connect(line, &QLineEdit::textChanged, this, [this, handler = edit.handler]() {
                // ShowFields and similar writers set m_bWritingFields, so text written by the
                // program never runs ChangeOffset or the angle parse again.
                if (!m_bWritingFields)
                    (this->*handler)();
            });
    // A click reaches OnSelChangePairList even on the line already selected, since this signal is
    // not guarded.
    connect(&m_pairList, &QListWidget::itemClicked, this, [this]() { OnSelChangePairList(); });
    connect(&m_pairList, &QListWidget::currentRowChanged, this, [this]() {
        if (!m_bWritingFields)
            OnSelChangePairList();
    });
}

bool CAlignDlg::OnCommand(int id)
{
    switch (id) {
    // Like the timer, export and OK, the search runs under BusyScope; it may change pins, so the
    // pin controls are refreshed afterwards.
    case IDC_AL_ALIGN_VIEW: {
        BusyScope busy(*this);
        OnAlignView();
        UpdatePinControls();
        return true;
    }
    case IDC_AL_ZOOM1: OnZoom(1); return true;
    case IDC_AL_ZOOM2: OnZoom(2); return true;
    case IDC_AL_MIX: OnViewMode(0); return true;
    case IDC_AL_DIFF: OnViewMode(1); return true;
    case IDC_AL_SET_CENTRE: OnSetCentre(); return true;
    case IDC_AL_ADD_LINE: OnAddVector(); return true;
    case IDC_AL_CLEAR_LINES: OnClearVectors(); return true;
    case IDC_AL_AUTO_BRIGHTNESS: OnViewOption(); return true;
    case IDC_AL_VIEW_CENTRE:
    case IDC_AL_VIEW_LT:
    case IDC_AL_VIEW_RT:
    case IDC_AL_VIEW_LB:
    case IDC_AL_VIEW_RB: OnViewCorner(id); return true;
    case IDC_AL_ADD_PIN: OnAddPin(); return true;
    case IDC_AL_DELETE_PIN: OnDeletePin(); return true;
    case IDC_AL_DELETE_ALL_PINS: OnDeleteAllPins(); return true;
    case IDC_AL_PREV_PIN: OnStepPin(-1); return true;
    case IDC_AL_NEXT_PIN: OnStepPin(1); return true;
    case IDC_AL_EXPORT: OnExportAligned(); return true;
    case IDC_AL_RESET_ANGLE: OnResetAngle(); return true;
    case IDC_AL_RESET_X: OnResetOffsetX(); return true;
    case IDC_AL_RESET_Y: OnResetOffsetY(); return true;
    case IDC_AL_MASK_PAINT: OnMaskPaint(); return true;
    case IDC_AL_MASK_ERASE: OnMaskErase(); return true;
    case IDC_AL_MASK_CLEAR: OnMaskClear(); return true;
    case IDC_AL_MASK_BLUR: OnMaskBlur(); return true;
    case IDC_AL_MASK_FINISH: OnMaskFinish(); return true;
    case IDC_AL_ADVANCED: OnAdvancedOptions(); return true;
    case IDC_AL_QUICK_PREVIEW: OnQuickPreview(); return true;
    // Ids not listed here go to the skin dialog.
    default: return CSkinDialog::OnCommand(id);
    }
}

void CAlignDlg::OnTimer(int id)
{
    if (id != kInitialAlignTimer) {
        CSkinDialog::OnTimer(id);
        return;
    }
    // Fired while an operation pumps its progress window: the timer stays and tries again.
    if (m_nBusy > 0)
        return;
    // After the engine's step the view sliders are synced to the view position it left, and the
    // pair is reselected to redraw it.
    BusyScope busy(*this);
    CAlignEngine::OnTimer(id);
    SetSliderPos(IDC_AL_VIEW_X, m_nViewX);
    SetSliderPos(IDC_AL_VIEW_Y, m_nViewY);
    SelectPair(m_pCurrent);
    UpdatePinControls();
}

void CAlignDlg::OnDestroy()
{
    // Stops the key handling and the initial timer before the base class tears the dialog down.
    qApp->removeEventFilter(this);
    CSkinDialog::KillTimer(kInitialAlignTimer);
    CSkinDialog::OnDestroy();
}

// ---- Engine hooks ----

void CAlignDlg::ExchangeData()
{
    // Before the window exists the stored checkbox values stay as they are.
    if (!IsWindowCreated())
        return;
    m_bMovement = IsChecked(IDC_AL_MOVEMENT);
    m_bRotation = IsChecked(IDC_AL_ROTATION);
    m_bAutoBrightness = IsChecked(IDC_AL_AUTO_BRIGHTNESS);
}

void CAlignDlg::ShowFields()
{
    if (!IsWindowCreated())
        return;
    // The flag keeps the edits' textChanged handlers from treating these writes as typing.
    m_bWritingFields = true;
    SetControlText(IDC_AL_OFFSET_X_EDIT, QString::number(m_nOffsetX));
    SetControlText(IDC_AL_OFFSET_Y_EDIT, QString::number(m_nOffsetY));
    // Two decimals: 1.234 shows as "1.23" while m_dAngle keeps 1.234.
    SetControlText(IDC_AL_ANGLE_EDIT, QString::number(m_dAngle, 'f', 2));
    PushFieldsToSliders();
    m_bWritingFields = false;
    ShowCentreLabel();
}

void CAlignDlg::PushFieldsToSliders()
{
    // The previous flag is restored rather than cleared, so a call from inside ShowFields leaves
    // it set for the rest of ShowFields.
    const bool writing = m_bWritingFields;
    m_bWritingFields = true;
    SetSliderPos(IDC_AL_OFFSET_X, m_nOffsetX);
    SetSliderPos(IDC_AL_OFFSET_Y, m_nOffsetY);
    // An angle of 1.234 puts the slider at lround(123.4) = 123.
    SetSliderPos(IDC_AL_ANGLE, int(std::lround(m_dAngle * kAngleSliderScale)));
    // The slider rewrote its buddy with its own rounding; the fields keep their exact values.
    SetControlText(IDC_AL_ANGLE_EDIT, QString::number(m_dAngle, 'f', 2));
    m_bWritingFields = writing;
}

void CAlignDlg::SelectPairLine(int line)
{
    const bool writing = m_bWritingFields;
    m_bWritingFields = true;
    // The same save and restore, so this SetCurSel does not count as a user's selection.
    m_pairList.SetCurSel(line);
    m_bWritingFields = writing;
}

// ---- Pairs ----

SourceExposure* CAlignDlg::PairRecord(int line) const
{
    const std::vector<SourceExposure*> records = GetPairRecords();
    // -1 or a line past the end gives null.
    return line >= 0 && line < int(records.size()) ? records[std::size_t(line)] : nullptr;
}

void CAlignDlg::OnSelChangePairList()
{
    const int line = m_pairList.GetCurSel();
    // -1 means no line is selected.
    if (line < 0)
        return;
    m_nHighestVisitedPair = std::max(m_nHighestVisitedPair, line);
    SelectPair(PairRecord(line));
}

void CAlignDlg::SelectPair(SourceExposure* record)
{
    if (!record)
        return;
    SourceExposure* leaving = m_pCurrent;
    // The pair being left has its settings stored before the engine switches to the new one.
    StorePairSettings();
    // The copy is offered only when moving to a different pair that has no mask while the previous
    // one has; a yes copies the whole mask.
    if (leaving && leaving != record && leaving->HasMask() && !record->HasMask() &&
        AfxMessageBox("Copy Anti-Ghosting Mask?\nDo you want to copy the Anti-Ghosting mask from the previous image "
                      "pair?",
                      MB_YESNO | MB_ICONQUESTION) == IDYES)
        record->mask = leaving->mask;
    CAlignEngine::SelectPair(record);
    // A pair without a mask falls back to the pan tool.
    if (!record->HasMask())
        SetMaskTool(CAlignImageStatic::kToolPan);
    // From here on the work area draws this pair's pins.
    m_workArea.m_pPins = &record->pins;
    UpdatePinControls();
    UpdateMaskControls();
    RenderPair();
}

// ---- Offsets and angle ----

void CAlignDlg::WarnPinMode()
{
    AfxMessageBox("You are in the Pin Warping Mode!\nIn Pin Warping mode you can adjust alignment only if a Pin is "
                  "visible on the current view.\nPlease add Pin first or use Auto Align which will add Pin "
                  "automatically.");
}

int CAlignDlg::EditInteger(int id) const { return LeadingInteger(GetWindowText(GetSkinControl(id))); }

void CAlignDlg::AfterOffsetEdit()
{
    UpdatePinInView();
    RenderPair();
}

// A typed offset: refused with the warning in pin mode without a pin in view.
void CAlignDlg::ChangeOffset(int& offset, int editId)
{
    // In pin mode without a visible pin the edit is refused and ShowFields writes the stored value
    // back into the field.
    if (!CanEditOffsets()) {
        WarnPinMode();
        ShowFields();
        return;
    }
    // Typed "12px" gives 12, and text with no leading number gives 0.
    offset = EditInteger(editId);
    AfterOffsetEdit();
}

void CAlignDlg::OnChangeOffsetX() { ChangeOffset(m_nOffsetX, IDC_AL_OFFSET_X_EDIT); }

void CAlignDlg::OnChangeOffsetY() { ChangeOffset(m_nOffsetY, IDC_AL_OFFSET_Y_EDIT); }

void CAlignDlg::OnChangeAngle()
{
    // Text that is not a whole finite number leaves the angle and the view unchanged; unlike the
    // offsets, no pin-mode check applies.
    if (ParseAngle(GetWindowText(GetSkinControl(IDC_AL_ANGLE_EDIT)), m_dAngle))
        RenderPair();
}

void CAlignDlg::ResetOffset(int& offset)
{
    if (!CanEditOffsets()) {
        WarnPinMode();
        return;
    }
    offset = 0;
    // The field shows 0 before the pin in view and the picture follow.
    ShowFields();
    AfterOffsetEdit();
}

void CAlignDlg::OnResetOffsetX() { ResetOffset(m_nOffsetX); }

void CAlignDlg::OnResetOffsetY() { ResetOffset(m_nOffsetY); }

void CAlignDlg::OnResetAngle()
{
    m_dAngle = 0.0;
    ShowFields();
    // Reselecting the same pair runs StorePairSettings and redraws; the mask question cannot come
    // up since the pair does not change.
    SelectPair(m_pCurrent);
}

bool CAlignDlg::HandleArrowKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Other keys return false so the event goes on to its target.
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    if (!CanEditOffsets()) {
        WarnPinMode();
        // In pin mode without a visible pin the key is still consumed, after the warning.
        return true;
    }
    const int sign = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    // Ctrl moves 10 at a time: Ctrl+Up takes the Y offset from 5 to -5.
    const int step = (modifiers & Qt::ControlModifier) ? 10 : 1;
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    // Shift with Left or Right changes the angle by 0.1, whatever Ctrl does; Shift with Up or Down
    // still moves the Y offset.
    const bool angle = horizontal && (modifiers & Qt::ShiftModifier);
    if (angle)
        m_dAngle += 0.1 * sign;
    else if (horizontal)
        m_nOffsetX += sign * step;
    else
        m_nOffsetY += sign * step;
    ShowFields();
    // Only offset changes move the pin in view.
    if (!angle)
        UpdatePinInView();
    RenderPair();
    return true;
}

bool CAlignDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog takes the arrow keys before its controls do, except in a text field.
    if (event->type() == QEvent::KeyPress && isVisible() && isActiveWindow()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only key presses in this dialog's window count; with the focus in a line edit the arrows
        // keep moving its cursor.
        if (widget && widget->window() == this && !qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (HandleArrowKey(key->key(), key->modifiers()))
                return true;
        }
    }
    return CSkinDialog::eventFilter(watched, event);
}

// ---- The view ----

void CAlignDlg::RenderPair(int x0, int y0, int x1, int y1)
{
    // Needs both records and a buffer of exactly the view size; otherwise nothing is drawn.
    if (!m_pReference || !m_pCurrent || !m_workArea.m_image.HasPixels() ||
        m_workArea.m_image.GetWidth() != m_nViewWidth || m_workArea.m_image.GetHeight() != m_nViewHeight)
        return;
    // An all-zero rectangle means the whole view, cleared to black first; any other rectangle
    // redraws only that part over what is already there.
    if (x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0) {
        x1 = m_nViewWidth;
        y1 = m_nViewHeight;
        m_workArea.m_image.Fill(0);
    }
    const SourceExposure& reference = *m_pReference;
    const SourceExposure& current = *m_pCurrent;
    const int vw = m_nViewWidth, vh = m_nViewHeight;
    m_workArea.m_ptView = {m_nViewX, m_nViewY};
    m_workArea.m_nReferenceWidth = reference.width;
    m_workArea.m_nReferenceHeight = reference.height;
    m_workArea.m_nCurrentWidth = current.width;
    m_workArea.m_nCurrentHeight = current.height;
    // The work area's rotation point is the centre moved by WarpedOffsetX and WarpedOffsetY of the
    // current offsets.
    m_workArea.m_ptRotation = {m_nCentreX + WarpedOffsetX(m_nOffsetX), m_nCentreY + WarpedOffsetY(m_nOffsetY)};
    m_workArea.m_nZoom = m_nZoom;
    m_workArea.m_pPins = &current.pins;

    PairRenderInput in = ReferenceRenderInput();
    in.current = m_currentView.data();
    in.zoom = m_nZoom;
    in.difference = m_nViewMode == 1;
    in.offsetX = m_nOffsetX;
    in.offsetY = m_nOffsetY;
    in.angle = float(m_dAngle);
    // The rotation centre in view-buffer coordinates: centre 0 with the view at 100 in a 400-wide
    // view gives 0 - 100 + 200 = 100.
    in.centreX = float(m_nCentreX - m_nViewX + vw / 2);
    in.centreY = float(m_nCentreY - m_nViewY + vh / 2);
    in.pins = current.pins.GetCount() > 0 ? &current.pins : nullptr;
    // First image column of the current crop: view at 0, 400 wide, picture 1000 wide gives 0 - 200
    // + 500 = 300.
    in.currentLeft = m_nViewX - vw / 2 + current.width / 2;
    in.currentTop = m_nViewY - vh / 2 + current.height / 2;
    const PairRenderResult result = RenderPairPixels(in, m_workArea.m_image.GetPixels(), x0, y0, x1, y1);
    // The mean difference per drawn pixel, 0 in mix mode or when nothing was drawn.
    m_workArea.m_fDifference =
        in.difference && result.pixels > 0 ? float(double(result.differenceSum) / double(result.pixels)) : 0.0f;
    m_workArea.update();
}

void CAlignDlg::ShowMaskOverlay()
{
    if (!m_pReference || !m_workArea.m_image.HasPixels())
        return;
    // Draws only the reference crop with the mask, which is what the fast scroll shows.
    RenderMaskOverlay(ReferenceRenderInput(), m_workArea.m_image.GetPixels());
    m_workArea.m_ptView = {m_nViewX, m_nViewY};
    m_workArea.update();
}

PairRenderInput CAlignDlg::ReferenceRenderInput() const
{
    // Requires m_pReference; both callers check it first.
    const SourceExposure& reference = *m_pReference;
    PairRenderInput in;
    in.reference = m_referenceView.data();
    in.viewWidth = m_nViewWidth;
    in.viewHeight = m_nViewHeight;
    const std::size_t referencePixels = std::size_t(reference.width) * std::size_t(reference.height);
    // The mask is used only when it has one entry per reference pixel: a 1000 x 800 reference
    // needs 800000.
    if (m_pCurrent && m_pCurrent->HasMask() && m_pCurrent->mask.size() == referencePixels)
        in.mask = m_pCurrent->mask.data();
    in.referenceWidth = reference.width;
    in.referenceHeight = reference.height;
    in.referenceLeft = m_nViewX - m_nViewWidth / 2 + reference.width / 2;
    in.referenceTop = m_nViewY - m_nViewHeight / 2 + reference.height / 2;
    return in;
}

void CAlignDlg::ScrollViewTo(int x, int y, bool fast)
{
    m_nViewX = x;
    m_nViewY = y;
    m_workArea.m_bPreview = false;
    SetSliderPos(IDC_AL_VIEW_X, x);
    SetSliderPos(IDC_AL_VIEW_Y, y);
    // A fast scroll copies the crops and shows just the mask overlay; otherwise reselecting the
    // pair redraws the full view.
    CopyViewCrops(m_pReference, nullptr, fast);
    if (fast)
        ShowMaskOverlay();
    else
        SelectPair(m_pCurrent);
}

void CAlignDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    // SB_ENDSCROLL marks the end of a drag; until then scrolling uses the fast view.
    const bool end = code == SB_ENDSCROLL;
    // Read before scrolling, so the pins of the pair shown during the scroll decide.
    const bool withPins = m_pCurrent && m_pCurrent->pins.GetCount() > 0;
    if (sender == &m_workArea) {
        ScrollViewTo(m_workArea.m_ptPan.x, m_workArea.m_ptPan.y, !end);
    } else {
        switch (ControlIdFromHwnd(sender)) {
        case IDC_AL_VIEW_X:
        case IDC_AL_VIEW_Y:
            // As a drag of the work area: the fast view while dragging, both crops full at the end.
            ScrollViewTo(GetSliderPos(IDC_AL_VIEW_X), GetSliderPos(IDC_AL_VIEW_Y), !end);
            break;
        case IDC_AL_BRUSH:
            // The brush size changes only when the drag ends, and this case returns before the pin
            // handling below.
            if (end)
                m_brush.SetBrushSize(GetSliderPos(IDC_AL_BRUSH) / kBrushScale);
            return;
        default:
            CSkinDialog::OnHScroll(code, pos, sender);
            return;
        }
    }
    if (withPins) {
        // With pins the offsets follow the pins at the new view position, so the fields are
        // rewritten.
        m_nOffsetX = WarpedOffsetX(m_nOffsetX);
        m_nOffsetY = WarpedOffsetY(m_nOffsetY);
        ShowFields();
    }
    if (end)
        UpdatePinControls();
}

void CAlignDlg::OnViewCorner(int id)
{
    if (!m_pReference)
        return;
    const int rw = m_pReference->width, rh = m_pReference->height, vw = m_nViewWidth, vh = m_nViewHeight;
    // The same limits as the view sliders: a reference 1000 wide in a 400-wide view gives left
    // -300 and right 300.
    const int left = vw / 2 - rw / 2, right = rw / 2 - vw / 2, top = vh / 2 - rh / 2, bottom = rh / 2 - vh / 2;
    switch (id) {
    case IDC_AL_VIEW_LT: ScrollViewTo(left, top, false); break;
    case IDC_AL_VIEW_RT: ScrollViewTo(right, top, false); break;
    case IDC_AL_VIEW_LB: ScrollViewTo(left, bottom, false); break;
    case IDC_AL_VIEW_RB: ScrollViewTo(right, bottom, false); break;
    // IDC_AL_VIEW_CENTRE and any other id centre the view.
    default: ScrollViewTo(0, 0, false); break;
    }
}

void CAlignDlg::OnZoom(int zoom)
{
    m_nZoom = zoom;
    RenderPair();
}

void CAlignDlg::OnViewMode(int mode)
{
    m_nViewMode = mode;
    RenderPair();
    // Mode 1 is the difference view; any other mode mixes.
    if (mode == 1)
        ShowHelpPage("diff.htm");
}

void CAlignDlg::OnViewOption()
{
    // The auto-brightness checkbox changed: the options are read again and both crops recopied
    // before redrawing.
    ExchangeData();
    CopyViewCrops(m_pReference, nullptr, false);
    SelectPair(m_pCurrent);
}

void CAlignDlg::OnSetCentre()
{
    // The rotation centre becomes the current view position.
    m_nCentreX = m_nViewX;
    m_nCentreY = m_nViewY;
    RenderPair();
    ShowCentreLabel();
    ShowHelpPage("align_set.htm");
}

void CAlignDlg::ShowCentreLabel()
{
    SetDlgItemText(*this, IDC_AL_CENTRE_TEXT, QString::asprintf("C:%d,%d", m_nCentreX, m_nCentreY));
}

void CAlignDlg::OnAddVector()
{
    const int ox = WarpedOffsetX(m_nOffsetX), oy = WarpedOffsetY(m_nOffsetY);
    // A zero offset adds no line, but the help page still opens.
    if (ox != 0 || oy != 0)
        m_workArea.AddLine(m_nViewX, m_nViewY, m_nViewX + ox, m_nViewY + oy);
    ShowHelpPage("addline.htm");
}

void CAlignDlg::OnClearVectors()
{
    m_workArea.ClearLines();
    m_workArea.update();
}

// ---- Export, OK ----

void CAlignDlg::OnExportAligned()
{
    BusyScope busy(*this);
    ShowHelpPage("exportaligned.htm");
    CAlignEngine::OnExportAligned();
}

void CAlignDlg::OnOK()
{
    BusyScope busy(*this);
    ExchangeData();
    // Weighting or response mode 2 needs tables; if they are not ready and RunHdrOptions fails, OK
    // stops and the dialog stays open.
    if ((m_nWeighting == 2 || m_nResponse == 2) && !m_bTablesReady && !RunHdrOptions())
        return;
    // Stores the shown pair's settings so that ApplyAll sees them.
    StorePairSettings();
    // Warns unless the last list line was visited; any answer but yes keeps the dialog open.
    if (m_nHighestVisitedPair < m_pairList.GetCount() - 1 &&
        AfxMessageBox("You didn't check aligning of all image pairs.\nPlease look at the list under the Manual Align "
                      "label on the right side. You have to verify alignment of all the image pairs listed there. "
                      "Just click on another pair in the list.\nIgnore and create HDR file Anyway?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A failing ApplyAll also keeps the dialog open.
    if (!ApplyAll())
        return;
    EndDialog(IDOK);
}

// ---- Helpers ----

void CAlignDlg::ShowHelpPage(const char* page) const
{
    // Without a callback set, no page is shown.
    if (m_showHelpPage)
        m_showHelpPage(QString::fromLatin1(page));
}

bool CAlignDlg::IsChecked(int id) const
{
    auto* button = qobject_cast<CSkinButton*>(GetSkinControl(id));
    // A missing or non-button control reads as unchecked.
    return button && button->GetCheck() == BST_CHECKED;
}

void CAlignDlg::SetChecked(int id, bool checked)
{
    if (auto* button = qobject_cast<CSkinButton*>(GetSkinControl(id)))
        button->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}
