/*
 * Edits the light mask's curve, channel, blur, on/off state and the shared light strength, and
 * pushes each change into the owning tone-map dialog. OnInitDialog seeds the curve from the
 * owner's packed slots or from a saved curve file. UpdateData moves values between controls and
 * members. ApplyToParent is the common sink: it reads the controls, samples the curve into the
 * mask table and the owner's slots, copies the settings over and arms the render timer. OnTimer
 * turns that timer into one owner render, and OnOK flushes a render still pending before the
 * dialog closes.
 */
#include "tonemap/dialog/LightMaskDlg.h"

#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/engine/kernels/LightMaskCurve.h"

#include "platform/qt/AppFolders.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"

#include <QLineEdit>

#include <vector>

namespace {
constexpr int kRenderTimer = 0;
constexpr int kRenderDelayMs = 100;
constexpr int kChannelRadios[4] = {IDC_LM_CHANNEL_Y, IDC_LM_CHANNEL_R, IDC_LM_CHANNEL_G, IDC_LM_CHANNEL_B};

struct PresetCurve {
    int buttonId;
    std::vector<CurvePoint> points;
};

const std::vector<PresetCurve>& PresetCurves()
{
    // Each preset lists curve points as (x, y) in 0..1, in increasing x, and is built once on
    // first use.
    static const std::vector<PresetCurve> presets = {
        {IDC_LM_PEAK, {{0, 0}, {0.5, 1}, {1, 0}}},
        {IDC_LM_DARK_MASK, {{0, 0}, {1, 1}}},
        {IDC_LM_LIGHT_MASK, {{0, 1}, {1, 0}}},
        {IDC_LM_VALLEY, {{0, 1}, {0.5, 0}, {1, 1}}},
    };
    return presets;
}
}  // namespace

CLightMaskDlg::CLightMaskDlg(QWidget* parent) : CSkinDialog(IDD_LIGHT_MASK, parent) {}

bool CLightMaskDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // The sliders hold integers, so blur is stored in tenths (0..200 is 0.0..20.0; a blur of 2.5
    // starts at 25) and strength in hundredths (0..100 is 0.0..1.0).
    SetSliderRange(IDC_LM_BLUR, 0, 200, int(m_blur * 10));
    LinkSliderEditFloat(IDC_LM_BLUR, IDC_LM_BLUR_EDIT, 10, 0);
    SetSliderRange(IDC_LM_STRENGTH, 0, 100, int(m_strength * 100));
    LinkSliderEditFloat(IDC_LM_STRENGTH, IDC_LM_STRENGTH_EDIT, 100, 0);
    // The edits are filled from the slider positions rather than the members, so they show the
    // value after it was rounded to the slider's step.
    SetWindowText(GetSkinControl(IDC_LM_BLUR_EDIT), QString::number(GetSliderPos(IDC_LM_BLUR) / 10.0));
    SetWindowText(GetSkinControl(IDC_LM_STRENGTH_EDIT), QString::number(GetSliderPos(IDC_LM_STRENGTH) / 100.0));
    m_gradient.SetColors(RGB(0, 0, 0), RGB(255, 255, 255), true);
    m_gradient.CreateOver(this, GetDlgItem(IDC_LM_GRADIENT));
    m_curve.m_dTension = kLightMaskCurveTension;
    m_curve.m_crCurve = RGB(174, 124, 65);
    m_curve.CreateOver(this, GetDlgItem(IDC_LM_CURVE));
    m_curve.ClearPoints();
    // Without an owner the curve comes from empty slot arrays, so the dialog still opens with a
    // usable curve.
    if (m_pOwner)
        for (const CurvePoint& p : LightMaskPointsFromSlots(m_pOwner->m_fLightMaskX, m_pOwner->m_fLightMaskY))
            m_curve.AddPoint(p.x, p.y);
    else
        for (const CurvePoint& p : LightMaskPointsFromSlots({}, {}))
            m_curve.AddPoint(p.x, p.y);
    m_curve.Rebuild();
    m_curve.SetEditable(m_bEnable != 0);
    if (m_bLoadLast) {
        const QString folder = WritableDataFolder();
        // With no writable folder the path stays empty, so neither this load nor the save in OnOK
        // touches a file.
        m_curvePath = folder.isEmpty() ? QString() : folder + QStringLiteral("/last.abp");
        // A missing or damaged file leaves the curve as it is.
        if (!m_curvePath.isEmpty())
            m_curve.LoadCurve(m_curvePath);
    }
    UpdateData(false);
    return true;
}

void CLightMaskDlg::UpdateData(bool saveAndValidate)
{
    auto* enable = qobject_cast<CSkinButton*>(GetSkinControl(IDC_LM_ENABLE));
    if (!saveAndValidate) {
        for (int i = 0; i < 4; ++i)
            if (auto* radio = qobject_cast<CSkinButton*>(GetSkinControl(kChannelRadios[i])))
                radio->SetCheck(i == m_channel ? 1 : 0);
        if (enable)
            enable->SetCheck(m_bEnable);
        return;
    }
    // Only a checked radio changes m_channel, so with none checked the previous channel is kept.
    for (int i = 0; i < 4; ++i)
        if (auto* radio = qobject_cast<CSkinButton*>(GetSkinControl(kChannelRadios[i])); radio && radio->GetCheck())
            m_channel = i;
    if (enable)
        m_bEnable = enable->GetCheck();
    m_blur = GetSliderPos(IDC_LM_BLUR) / 10.0;
    m_strength = GetSliderPos(IDC_LM_STRENGTH) / 100.0;
}

void CLightMaskDlg::StoreCurve()
{
    if (m_pMaskTable)
        SampleLightMaskTable(m_curve.GetPoints(), m_pMaskTable);
    if (m_pOwner)
        PackLightMaskSlots(m_curve.GetPoints(), m_pOwner->m_fLightMaskX, m_pOwner->m_fLightMaskY);
}

void CLightMaskDlg::ApplyToParent()
{
    // The controls are read first, so the channel, blur and enable state copied below are the ones
    // the user sees now.
    UpdateData(true);
    StoreCurve();
    if (m_pOwner) {
        m_pOwner->m_fLightMaskBlur = float(m_blur);
        m_pOwner->m_nLightMaskChannel = m_channel;
        m_pOwner->m_bLightMask = m_bEnable;
    }
    // The render is left to OnTimer, so the preview does not have to redraw on every single
    // change.
    SetTimer(kRenderTimer, kRenderDelayMs);
}

void CLightMaskDlg::OnTimer(int id)
{
    if (id != kRenderTimer) {
        CSkinDialog::OnTimer(id);
        return;
    }
    // The timer is killed before rendering, so each arming produces one render at most.
    KillTimer(kRenderTimer);
    if (m_pOwner)
        m_pOwner->Render(0, true);
}

void CLightMaskDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    const int id = ControlIdFromHwnd(sender);
    // Strength is written to the owner's m_dRow4 even while the thumb is dragged, and the owner's
    // own slider is moved to match. The full apply and re-render wait until the drag ends, as they
    // do for the blur slider below.
    if (id == IDC_LM_STRENGTH) {
        const int position = GetSliderPos(IDC_LM_STRENGTH);
        if (m_pOwner) {
            m_pOwner->m_dRow4 = position / 100.0;
            m_pOwner->SetSliderRange(IDC_TM_ROW4_SLIDER, 0, 100, int(m_pOwner->m_dRow4 * 100));
        }
        if (code != SB_THUMBTRACK)
            ApplyToParent();
    } else if (code != SB_THUMBTRACK) {
        ApplyToParent();
    }
    CSkinDialog::OnHScroll(code, pos, sender);
}

void CLightMaskDlg::OnEnableMask()
{
    UpdateData(true);
    // The curve is editable only while the mask is enabled.
    m_curve.SetEditable(m_bEnable != 0);
    ApplyToParent();
    if (m_pOwner)
        m_pOwner->UpdateEyeCatchingCaption();
}

void CLightMaskDlg::ApplyPreset(int buttonId)
{
    // A linear search over the four presets; an id with no preset changes nothing.
    for (const PresetCurve& preset : PresetCurves()) {
        if (preset.buttonId != buttonId)
            continue;
        m_curve.ClearPoints();
        for (const CurvePoint& p : preset.points)
            m_curve.AddPoint(p.x, p.y);
        m_curve.Rebuild();
        m_curve.update();
        update();
        ApplyToParent();
        return;
    }
}

bool CLightMaskDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_LM_ENABLE: OnEnableMask(); return true;
    case IDC_LM_CHANNEL_Y:
    case IDC_LM_CHANNEL_R:
    case IDC_LM_CHANNEL_G:
    case IDC_LM_CHANNEL_B: ApplyToParent(); return true;
    case IDC_LM_PEAK:
    case IDC_LM_DARK_MASK:
    case IDC_LM_LIGHT_MASK:
    case IDC_LM_VALLEY: ApplyPreset(id); return true;
    default: return CSkinDialog::OnCommand(id);
    }
}

void CLightMaskDlg::OnOK()
{
    UpdateData(true);
    if (!m_curvePath.isEmpty())
        m_curve.SaveCurve(m_curvePath, LinkRule::kRefuse);
    StoreCurve();
    // A change within the last 100 ms still gets its preview.
    const bool renderPending = IsTimerRunning(kRenderTimer);
    KillTimer(kRenderTimer);
    if (renderPending && m_pOwner)
        m_pOwner->Render(0, true);
    CSkinDialog::OnOK();
}
