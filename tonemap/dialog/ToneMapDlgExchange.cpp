// Data exchange of the Tone Mapping dialog: radios, check boxes and edits to and from the
// engine's members, and the inputs the engine reads from controls before every render.

#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"

#include <QLineEdit>

#include <cmath>
#include <cstdlib>

namespace {
// Radio ids in method order 0..5.
constexpr int kMethodRadios[6] = {IDC_TM_EYE_CATCHING, IDC_TM_ULTRA_CONTRAST, IDC_TM_SMOOTH_COMPRESSOR,
                                  IDC_TM_AUTO_ADAPTIVE, IDC_TM_PHOTOGRAPHIC, IDC_TM_HUMAN_EYE};
}  // namespace

void CToneMapDlg::UpdateData(bool saveAndValidate)
{
    // Each edit id is paired with the member it fills, so saving and loading walk the same table
    // and stay in step; a new numeric row needs only one entry here.
    struct DoubleLink {
        int id;
        double* value;
    };
    const DoubleLink doubles[] = {{IDC_GAMMA_EDIT, &m_dGamma}, {kRowEdits[0], &m_dRow1}, {kRowEdits[1], &m_dRow2},
                                  {kRowEdits[2], &m_dRow3},    {kRowEdits[3], &m_dRow4}, {kRowEdits[4], &m_dRow5},
                                  {kRowEdits[5], &m_dRow6}};
    // Check boxes map to int members. Saving stores the check state that GetCheck returns, and
    // loading checks the box for any non-zero member.
    struct CheckLink {
        int id;
        int* value;
    };
    const CheckLink checks[] = {{IDC_TM_CURVES, &m_bCurves},   {IDC_TM_EQUALIZER, &m_bEqualizer},
                                {IDC_TM_HUE_SHIFT, &m_bHueShift}, {IDC_TM_CLARITY, &m_bClarity},
                                {IDC_TM_DEHAZE, &m_bDehaze},   {IDC_TM_NR, &m_bNoiseReduction},
                                {IDC_TM_PANO360, &m_bPano360}};
    // Saving reads the controls into the members. A control that SkinButton or SkinEdit cannot
    // find leaves its member as it was, and the same holds when loading.
    if (saveAndValidate) {
        m_nMethod = -1;  // no radio checked: the hidden method
        // The loop does not stop at the first checked radio, so if several were checked the
        // highest method index would win.
        for (int method = 0; method < 6; ++method)
            if (CSkinButton* radio = SkinButton(kMethodRadios[method]); radio && radio->GetCheck())
                m_nMethod = method;
        for (const CheckLink& link : checks)
            if (CSkinButton* check = SkinButton(link.id))
                *link.value = check->GetCheck();
        for (const DoubleLink& link : doubles)
            ReadEditDouble(link.id, *link.value);
        return;
    }
    // Loading checks only the radio whose index equals m_nMethod. With -1 or any other value
    // outside 0..5, all six end unchecked.
    for (int method = 0; method < 6; ++method)
        if (CSkinButton* radio = SkinButton(kMethodRadios[method]))
            radio->SetCheck(method == m_nMethod ? BST_CHECKED : BST_UNCHECKED);
    for (const CheckLink& link : checks)
        if (CSkinButton* check = SkinButton(link.id))
            check->SetCheck(*link.value ? BST_CHECKED : BST_UNCHECKED);
    for (const DoubleLink& link : doubles)
        WriteEditDouble(link.id, *link.value);
}

void CToneMapDlg::WriteEditDouble(int id, double value)
{
    QLineEdit* edit = SkinEdit(id);
    if (!edit)
        return;
    // %.15g keeps at most 15 significant digits, so 0.1 + 0.2, held as 0.30000000000000004, shows
    // as "0.3".
    const QString text = QString::asprintf("%.15g", value);
    SetWindowText(edit, text);
    // The exact value stays behind the shorter text until the user changes it.
    m_editValues[id] = {text, value};
}

void CToneMapDlg::ReadEditDouble(int id, double& value) const
{
    const QLineEdit* edit = SkinEdit(id);
    if (!edit)
        return;
    const QString text = edit->text();
    // Text still equal to what WriteEditDouble wrote returns the remembered double. The "0.3"
    // above therefore reads back as 0.30000000000000004 rather than 0.3, so an untouched row keeps
    // its exact value.
    const auto written = m_editValues.find(id);
    if (written != m_editValues.end() && written->second.first == text) {
        value = written->second.second;
        return;
    }
    // strtod takes a leading number and ignores the rest, so "1.5x" gives 1.5. With empty or
    // non-numeric text, end stays at the start, and isfinite refuses inf and nan; in both cases
    // the old value is kept.
    const QByteArray bytes = text.trimmed().toLatin1();
    char* end = nullptr;
    const double parsed = std::strtod(bytes.constData(), &end);
    if (end != bytes.constData() && std::isfinite(parsed))
        value = parsed;
}

void CToneMapDlg::SetEngineInputs()
{
    // Slider positions are read straight from the controls, not through UpdateData.
    m_nGammaPos = GetSliderPos(IDC_GAMMA);
    m_nMatchStrengthPos = GetSliderPos(IDC_TM_MATCH_STRENGTH);
    // The editors hold the curves; the engine's tables follow them before every use.
    static_cast<CCurveTable&>(m_curveCurves) = m_curvesEditor;
    static_cast<CCurveTable&>(m_curveEqualizer) = m_equalizerEditor;
    static_cast<CCurveTable&>(m_curveHueShift) = m_hueShiftEditor;
}

void CToneMapDlg::CopyEngineCurvesToEditors()
{
    const std::pair<CCurveWnd*, const CCurveTable*> pairs[] = {
        {&m_curvesEditor, &m_curveCurves}, {&m_equalizerEditor, &m_curveEqualizer}, {&m_hueShiftEditor, &m_curveHueShift}};
    // This is the reverse of SetEngineInputs: each engine table is copied onto its editor, then
    // Rebuild is called and update queues a repaint.
    for (const auto& [editor, table] : pairs) {
        static_cast<CCurveTable&>(*editor) = *table;
        editor->Rebuild();
        editor->update();
    }
}
