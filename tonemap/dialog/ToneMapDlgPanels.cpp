// The Tone Mapping dialog's floating panels (Light Tuner, B/W mixer) and its modal helpers
// (Light Mask settings, noise reduction): opening them, taking their values back, closing them.

#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/BwMixerDlg.h"
#include "tonemap/dialog/LightMaskDlg.h"
#include "tonemap/dialog/LightTunerDlg.h"
#include "tonemap/dialog/NoiseReductionDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/dialogcore/LightTunerValues.h"
#include "tonemap/engine/kernels/LightMaskCurve.h"

#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"

#include <memory>

namespace {
// Allocation size of the Light Mask table; only the first kLightMaskTableSize entries are filled
// below.
constexpr int kLightMaskTableAllocated = 257;

// Destroys a panel's window, schedules deletion of the object on the event loop and nulls the
// caller's pointer; a null pointer is ignored.
template <typename Panel>
void DiscardPanel(Panel*& panel)
{
    if (!panel)
        return;
    panel->DestroyWindow();
    panel->deleteLater();
    panel = nullptr;
}
}  // namespace

void CToneMapDlg::OnLightMaskSettings()
{
    if (!m_pLightMaskLut) {
        m_pLightMaskLut = std::make_unique<float[]>(kLightMaskTableAllocated);
        // The new table starts as a straight ramp where entry i holds i/255, so entry 51 is 0.2.
        for (int i = 0; i < kLightMaskTableSize; ++i)
            m_pLightMaskLut[i] = float(i) / 255.0f;
        m_bLightMaskTableNew = true;
    }
    // Enable, channel and blur are saved here so that a cancel can put them back below.
    const int enable = m_bLightMask, channel = m_nLightMaskChannel;
    const float blur = m_fLightMaskBlur;
    CLightMaskDlg dialog(this);
    dialog.m_pMaskTable = m_pLightMaskLut.get();
    dialog.m_channel = channel;
    dialog.m_blur = blur;
    dialog.m_bEnable = enable;
    dialog.m_strength = m_dRow4;
    dialog.m_pOwner = this;
    // Only a table made just now starts from the last session's curve.
    dialog.m_bLoadLast = m_bLightMaskTableNew ? 1 : 0;
    m_bLightMaskTableNew = false;
    // On any result but OK, the three saved settings are restored and a quick render runs; the
    // caption is updated either way.
    if (RunLightMaskDialog(dialog) != IDOK) {
        m_bLightMask = enable;
        m_nLightMaskChannel = channel;
        m_fLightMaskBlur = blur;
        OnQuick();
    }
    UpdateEyeCatchingCaption();
}

int CToneMapDlg::RunLightMaskDialog(CLightMaskDlg& dialog) { return dialog.DoModal(); }

void CToneMapDlg::RenderPanelBase(CBitmapImage& base)
{
    // Renders a quick result off screen. The shown image is kept aside, the output is copied into
    // base, then the preview gets its image back and its progress is set to 0.
    CBitmapImage shown;
    shown.CopyFrom(m_preview.m_image);
    m_preview.SuppressNextInvalidate();
    Render(RENDER_QUICK, false);
    base.CopyFrom(m_preview.m_image);
    m_preview.m_image.CopyFrom(shown);
    m_preview.SetProgress(0);
}

void CToneMapDlg::OnLightTuner()
{
    if (IsNoImage())
        return;
    HideBatchPanel();
    if (m_pLightTuner) {
        ClosePanelsBeforeRender();
        return;
    }
    DiscardPanel(m_pBwMixer);
    UpdateData(true);
    const float strength = float(m_dRow4), radius = float(m_dRow3), smoothness = float(m_dRow6);
    // A tuner opens only for Eye-Catching and Ultra Contrast; for later methods nothing opens,
    // though the rows have already been read.
    if (m_nMethod > METHOD_ULTRA_CONTRAST)
        return;
    auto* tuner = new CLightTunerDlg;
    // Strength is zeroed only for the base render, so the tuner's source is drawn without it; the
    // value is restored right after.
    m_dRow4 = 0.0;
    RenderPanelBase(tuner->m_source);
    m_dRow4 = strength;
    tuner->m_pOwner = this;
    tuner->m_strength = strength;
    tuner->m_radius = radius;
    tuner->m_smoothness = smoothness;
    m_pLightTuner = tuner;
    tuner->CreateOver(this, GetDlgItem(IDC_TM_PREVIEW));
    m_preview.hide();
}

void CToneMapDlg::CloseLightTuner()
{
    if (!m_pLightTuner)
        return;
    // The rows first, so what they show is not lost when the block goes back onto them.
    StoreSliderValues();
    // The tuner's radius and strength are converted into the method's block, so
    // UpdateMethodControls below loads them back onto rows 3 and 4.
    if (m_nMethod == METHOD_EYE_CATCHING || m_nMethod == METHOD_ULTRA_CONTRAST) {
        if (double* radius = m_blocks.Field(m_nMethod, "Radius"))
            *radius = TunerStoredRadius(m_pLightTuner->m_radius);
        if (double* value = m_blocks.Field(m_nMethod, "Value"))
            *value = TunerStoredStrength(m_pLightTuner->m_strength);
    }
    m_pLightTuner->deleteLater();
    m_pLightTuner = nullptr;
    m_preview.show();
    UpdateMethodControls();
    Render(RENDER_QUICK, true);
}

void CToneMapDlg::OnBwMixer()
{
    if (m_pBwMixer) {
        ClosePanelsBeforeRender();
        return;
    }
    if (!FilterHasMixer(m_nFilter) || IsNoImage())
        return;
    HideBatchPanel();
    DiscardPanel(m_pLightTuner);
    UpdateData(true);
    auto* mixer = new CBwMixerDlg;
    const int savedFilter = m_nFilter;
    // The mixer's base is rendered with m_nFilter at 0, and the chosen filter is restored straight
    // after.
    m_nFilter = 0;
    RenderPanelBase(mixer->m_source);
    m_nFilter = savedFilter;
    mixer->m_pOwner = this;
    mixer->m_weightR = m_fBwWeightR;
    mixer->m_weightG = m_fBwWeightG;
    mixer->m_weightB = m_fBwWeightB;
    mixer->m_ortonAmount = m_fOrtonSize;
    m_pBwMixer = mixer;
    mixer->CreateOver(this, GetDlgItem(IDC_TM_PREVIEW));
    m_preview.hide();
}

void CToneMapDlg::CloseBwMixer()
{
    if (!m_pBwMixer)
        return;
    m_fBwWeightR = m_pBwMixer->m_weightR;
    m_fBwWeightG = m_pBwMixer->m_weightG;
    m_fBwWeightB = m_pBwMixer->m_weightB;
    m_fOrtonSize = m_pBwMixer->m_ortonAmount;
    m_pBwMixer->deleteLater();
    m_pBwMixer = nullptr;
    m_preview.show();
    Render(RENDER_QUICK, true);
}

void CToneMapDlg::CloseFloatingPanels()
{
    DestroyPickers();
    DiscardPanel(m_pBwMixer);
    DiscardPanel(m_pLightTuner);
    HideBatchPanel();
    if (m_preview.IsWindowCreated())
        m_preview.show();
}

bool CToneMapDlg::ClosePanelsBeforeRender()
{
    // Returns whether any panel was open; closing one has already rendered.
    if (!m_pLightTuner && !m_pBwMixer)
        return false;
    m_preview.show();
    if (m_pLightTuner) {
        // The window is destroyed first; the Close method then takes back its values, deletes the
        // panel and renders once.
        m_pLightTuner->DestroyWindow();
        CloseLightTuner();
    }
    if (m_pBwMixer) {
        m_pBwMixer->DestroyWindow();
        CloseBwMixer();
    }
    return true;
}

void CToneMapDlg::OnNoiseReduction()
{
    UpdateData(true);
    // The options button is usable only while noise reduction is on, and the choice is also
    // written to the profile.
    EnableControl(IDC_TM_NR_OPTIONS, m_bNoiseReduction != 0);
    CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kDenoise, m_bNoiseReduction);
    OnQuick();
}

void CToneMapDlg::OnNoiseOptions()
{
    CNoiseReductionDlg dialog(this);
    dialog.m_pOwner = this;
    if (RunNoiseReductionDialog(dialog) == IDOK) {
        // The simulation flag is cleared on both paths. The amount is stored as a whole
        // percentage, so 0.5 is written as 50.
        m_bNoiseSimulation = 0;
        CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kDenoiseValue, int(m_dNoiseAmount * 100));
        OnQuick();
    }
    m_bNoiseSimulation = 0;
}

int CToneMapDlg::RunNoiseReductionDialog(CNoiseReductionDlg& dialog) { return dialog.DoModal(); }
