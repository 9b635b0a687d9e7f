// Gamma, the three curve editors with their switches and buttons, the equalizer scale, the
// vivid and light-mask menus, and Add Clarity / De-Haze: everything here refreshes the preview
// or renders a Quick preview again.

#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/qt/CommandAction.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialogcore/RandomCurves.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <algorithm>

// A check box and its reset button lead to the same editor. Any other id, including the Curves
// check and its reset, gets the curves editor.
CCurveWnd& CToneMapDlg::EditorOfCheck(int id)
{
    switch (id) {
    case IDC_TM_EQUALIZER:
    case IDC_TM_RESET_EQUALIZER: return m_equalizerEditor;
    case IDC_TM_HUE_SHIFT:
    case IDC_TM_RESET_HUE_SHIFT: return m_hueShiftEditor;
    default: return m_curvesEditor;
    }
}

void CToneMapDlg::OnCurveCheck(int checkId)
{
    UpdateData(true);
    // Any id other than Curves or Equalizer is read as the hue-shift switch, using the value
    // UpdateData has just refreshed.
    const int on = checkId == IDC_TM_CURVES ? m_bCurves : checkId == IDC_TM_EQUALIZER ? m_bEqualizer : m_bHueShift;
    EditorOfCheck(checkId).SetEditable(on);
    const char* page = checkId == IDC_TM_CURVES ? "curves.htm" : checkId == IDC_TM_EQUALIZER ? "equalizer.htm" : "hueshift.htm";
    ShowHelpPage(on ? page : "tonemap2.htm");
    Refresh();
}

void CToneMapDlg::OnResetCurve(int resetId)
{
    UpdateData(true);
    EditorOfCheck(resetId).ResetPoints();
    Refresh();
}

namespace {
// The editor's default curve with the two points added.
void ResetWithPair(CCurveWnd& editor, const RandomPointPair& pair)
{
    // The reset comes first so repeated random picks don't pile up points. Sorting puts the two
    // new points in order among the defaults before the curve is rebuilt from them.
    editor.ResetPoints();
    editor.AddPoint(pair.first.x, pair.first.y);
    editor.AddPoint(pair.second.x, pair.second.y);
    editor.SortPoints();
    editor.Rebuild();
    editor.update();
}
}  // namespace

void CToneMapDlg::OnRandomCurve()
{
    UpdateData(true);
    ResetWithPair(m_curvesEditor, RandomCurvePoints(CRandomUnit));
    Refresh();
}

void CToneMapDlg::OnRandomHueCurve()
{
    UpdateData(true);
    ResetWithPair(m_hueShiftEditor, RandomHueShiftPoints(CRandomUnit));
    Refresh();
}

void CToneMapDlg::OnResetGamma()
{
    UpdateData(true);
    m_dGamma = 1.0;
    // Slider position 100 and gamma 1.0 are set together, and UpdateData(false) then shows the
    // value.
    SetSliderPos(IDC_GAMMA, 100);
    UpdateData(false);
    Refresh();
}

void CToneMapDlg::OnEqualizerScale()
{
    UpdateData(true);
    // The scale switches between 1 and 2, and any other value is left as it is.
    if (m_nEqualizerRange == 1)
        m_nEqualizerRange = 2;
    else if (m_nEqualizerRange == 2)
        m_nEqualizerRange = 1;
    SetEqualizerScaleText();
    Refresh();
}

void CToneMapDlg::OnSwitchAndRender(int checkId)
{
    UpdateData(true);
    // Any id other than Clarity stores the de-haze flag. The flag goes to the profile before the
    // Quick render.
    if (checkId == IDC_TM_CLARITY)
        CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kClarity, m_bClarity);
    else
        CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kHaze, m_bDehaze);
    OnQuick();
}

namespace {
// The screen point of the button's top-right corner, where its menu opens. The window's
// position as Qt holds it has been seen stale under a window manager (menus at the screen's
// corner): when the pointer is on the button but the held position puts it elsewhere, the
// pointer's real position corrects it.
QPoint MenuCornerOf(const QWidget* button)
{
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), 0));
    const QPoint pointer = QCursor::pos();
    // Example: the pointer is 5 px right of the button's centre, but the held position places the
    // button far away. The corner is then shifted by the pointer minus the held centre, which
    // lands on the real corner plus those 5 px.
    if (!button->underMouse() || button->rect().contains(button->mapFromGlobal(pointer)))
        return corner;
    return corner + pointer - button->mapToGlobal(button->rect().center());
}
}  // namespace

int CToneMapDlg::TrackMenuAt(int buttonId, const std::vector<std::pair<int, QString>>& items, int checkedId,
                             const std::vector<int>& greyedIds)
{
    QWidget* button = FindSkinControl(buttonId);
    if (!button)
        return 0;
    QMenu menu(this);
    for (const auto& [id, text] : items) {
        // An id of 0 stands for a separator, not a command.
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = CreateCommandAction(id, text, &menu);
        action->setCheckable(true);
        // Only checkedId is ticked, so passing 0 leaves every item unticked.
        action->setChecked(id == checkedId);
        action->setEnabled(std::find(greyedIds.begin(), greyedIds.end(), id) == greyedIds.end());
        menu.addAction(action);
    }
    const QPoint at = MenuCornerOf(button);
    // With TPM_RETURNCMD the chosen command's id is returned instead of being sent. When the
    // button isn't found, 0 comes back without a menu.
    return XtTrackPopup(&menu, TPM_RETURNCMD | TPM_NONOTIFY, at.x(), at.y(), this);
}

void CToneMapDlg::OnVividMenu()
{
    const int chosen = TrackMenuAt(IDC_TM_VIVID_MENU,
                                   {{ID_VIVID_LINEAR, QStringLiteral("Linear")},
                                    {ID_VIVID_HYPERBOLIC, QStringLiteral("Hyperbolic")}},
                                   m_bHyperVivid ? ID_VIVID_HYPERBOLIC : ID_VIVID_LINEAR, {});
    // Any other result, such as a dismissed menu, changes nothing.
    if (chosen != ID_VIVID_LINEAR && chosen != ID_VIVID_HYPERBOLIC)
        return;
    const int hyperbolic = chosen == ID_VIVID_HYPERBOLIC ? 1 : 0;
    // Picking the mode already in use doesn't render again.
    if (hyperbolic == m_bHyperVivid)
        return;
    m_bHyperVivid = hyperbolic;
    UpdateVividCaption();
    OnQuick();
}

void CToneMapDlg::OnLightMaskMenu()
{
    // The light-mask menu is offered only for the eye-catching method.
    if (m_nMethod != METHOD_EYE_CATCHING)
        return;
    const int chosen = TrackMenuAt(IDC_TM_LIGHT_MASK_MENU,
                                   {{ID_LIGHT_MASK_ENABLE, QStringLiteral("Enable Light Mask")},
                                    {0, QString()},
                                    {ID_LIGHT_MASK_SETTINGS, QStringLiteral("Light Mask Settings...")}},
                                   m_bLightMask ? ID_LIGHT_MASK_ENABLE : 0,
                                   m_pLightMaskLut ? std::vector<int>{} : std::vector<int>{ID_LIGHT_MASK_ENABLE});
    // The LUT is checked again even though Enable is greyed without it.
    if (chosen == ID_LIGHT_MASK_ENABLE && m_pLightMaskLut) {
        m_bLightMask = m_bLightMask ? 0 : 1;
        OnQuick();
    } else if (chosen == ID_LIGHT_MASK_SETTINGS) {
        OnLightMaskSettings();
        return;
    }
    // The caption is refreshed after a toggle and after a dismissed menu. The settings path
    // returns before this.
    UpdateEyeCatchingCaption();
}
