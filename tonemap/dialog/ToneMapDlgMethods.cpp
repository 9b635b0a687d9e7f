// The method switch of the Tone Mapping dialog: which method the radios and modifiers select,
// storing the rows into the block of the method they showed, and relabelling and re-ranging
// the six rows for the new one.

#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialogcore/MethodRows.h"

int CToneMapDlg::ReadMethodFromControls()
{
    UpdateData(true);
    // Pseudo-HDR offers only Eye-Catching and Ultra Contrast; any other checked radio falls back
    // to Eye-Catching.
    if (m_bPseudoHdr && m_nMethod != METHOD_EYE_CATCHING && m_nMethod != METHOD_ULTRA_CONTRAST)
        m_nMethod = METHOD_EYE_CATCHING;
    // Shift+Ctrl on "Human Eye" selects the hidden gradient-domain method; the modifiers are
    // those of the click itself.
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    if (m_nMethod == METHOD_HUMAN_EYE && (m_clickModifiers & both) == both)
        m_nMethod = METHOD_GRADIENT_DOMAIN;
    return m_nMethod;
}

void CToneMapDlg::UpdateMethodControls()
{
    ReadMethodFromControls();
    // The rows still show the previous method's values, so they are saved into its block before
    // the new method's values are loaded. No store happens when the previous method is
    // kAllMethods.
    if (m_nPrevMethod != m_nMethod && m_nPrevMethod != kAllMethods) {
        const double rows[6] = {m_dRow1, m_dRow2, m_dRow3, m_dRow4, m_dRow5, m_dRow6};
        m_blocks.StoreRows(m_nPrevMethod, rows, m_dGamma);
    }
    m_nPrevMethod = m_nMethod;
    // A method without a control spec keeps the current rows and captions; only UpdateData pushes
    // the members back.
    if (FindMethodControlSpec(m_nMethod)) {
        LoadSliderValues();
        ApplyRowSpecs(m_nMethod);
    }
    UpdateData(false);
}

void CToneMapDlg::ApplyRowSpecs(int method)
{
    // This is dereferenced without a check, so callers must already have found a spec for method,
    // as UpdateMethodControls does.
    const MethodControlSpec& spec = *FindMethodControlSpec(method);
    const double values[6] = {m_dRow1, m_dRow2, m_dRow3, m_dRow4, m_dRow5, m_dRow6};
    for (int row = 0; row < 6; ++row) {
        const MethodRowSpec& rowSpec = spec.rows[std::size_t(row)];
        if (rowSpec.caption)
            SetItemText(kRowCaptions[row], QString::fromLatin1(rowSpec.caption));
        if (rowSpec.reranged) {
            // The slider position comes from the row's current value under the new scale k, so
            // re-ranging keeps the value the row shows.
            SetSliderRange(kRowSliders[row], rowSpec.minPos, rowSpec.maxPos, SliderPosition(values[row], rowSpec.k));
            LinkSliderEditFloat(kRowSliders[row], kRowEdits[row], rowSpec.k, 0);
        }
        // A disabled row stays visible but greyed; only Hidden removes its slider, edit and
        // caption.
        SetRowShown(row, rowSpec.state != RowState::Hidden);
        const bool enabled = rowSpec.state == RowState::Enabled;
        EnableSlider(kRowSliders[row], enabled);
        EnableControl(kRowEdits[row], enabled);
    }
    EnableControl(IDC_TM_LIGHT_MASK_MENU, spec.lightMaskMenuEnabled);
    ShowControl(IDC_TM_VIVID_MENU, spec.vividMenuShown ? SW_SHOW : SW_HIDE);
    ShowControl(IDC_TM_LIGHT_TUNER, spec.lightTunerShown ? SW_SHOW : SW_HIDE);
}

void CToneMapDlg::SetRowShown(int row, bool shown)
{
    for (int id : {kRowSliders[row], kRowEdits[row], kRowCaptions[row]})
        ShowItem(id, shown);
}

void CToneMapDlg::OnMethodRadio()
{
    HideBatchPanel();
    // The already selected method keeps what its rows show.
    const int previous = m_nPrevMethod;
    // Clicking the radio of the method already shown first saves its rows. UpdateMethodControls
    // then loads those same values back instead of older stored ones.
    if (ReadMethodFromControls() == previous)
        StoreSliderValues();
    UpdateMethodControls();
    // The modifiers are cleared after use, so a later radio change without Shift+Ctrl does not
    // select the gradient-domain method again.
    m_clickModifiers = Qt::NoModifier;
    OnQuick();
}

void CToneMapDlg::OnResetMethod()
{
    SetMethodDefaults(m_nMethod);
    UpdateMethodControls();
    OnQuick();
}

void CToneMapDlg::UpdateEyeCatchingCaption()
{
    const QString prefix = m_bPseudoHdr ? QStringLiteral("Ps Eye-Catching") : QStringLiteral("Eye-Catching");
    SetControlText(IDC_TM_EYE_CATCHING, m_bLightMask ? prefix + QStringLiteral(" (L-M)") : prefix);
}

void CToneMapDlg::UpdateVividCaption()
{
    // Under Smooth Compressor, row 5 keeps the caption ApplyRowSpecs gave it.
    if (m_nMethod == METHOD_SMOOTH_COMPRESSOR)
        return;
    SetItemText(IDC_TM_ROW5_CAPTION,
                   m_bHyperVivid ? QStringLiteral("Vivid Colors (Hyperbolic)") : QStringLiteral("Vivid Colors"));
}
