/*
 * Lets the user choose how exposures are weighted and which camera response the merge inverts,
 * with custom curves edited in two curve windows and sampled into tables the caller owns. The
 * caller sets the choices, the tables and the quick copies before the dialog opens. ReadControls
 * copies the buttons and the gamma field back into the members, and OnCalculatePreview merges and
 * tone-maps the quick copies with those choices. On OK the custom curves are stored in the
 * writable data folder, and profiles load and save the weighting curve.
 */
#include "create/dialog/HdrOptionsDlg.h"

#include "create/core/CreateWorkflow.h"
#include "create/dialog/DialogItemAccess.h"
#include "image/MergeCurveTable.h"
#include "platform/base/MessageBox.h"
#include "platform/base/FileFailure.h"
#include "platform/qt/AppFolders.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "ui/FileDialog.h"
#include "ui/SaveFileDialog.h"
#include "ui/SkinButton.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by choice: a button's position is the value of m_nWeighting or m_nResponse, so kCustom,
// which is 2, is the third button of each group.
constexpr int kWeightingIds[3] = {IDC_HO_SMOOTHER, IDC_HO_SHARPER, IDC_HO_WEIGHTING_CUSTOM};
constexpr int kResponseIds[3] = {IDC_HO_NORMAL, IDC_HO_IDEAL, IDC_HO_RESPONSE_CUSTOM};
constexpr int kCustom = 2;
constexpr COLORREF kCurveColour = RGB(174, 124, 65);
constexpr int kGammaMin = 40;
constexpr int kGammaMax = 260;
constexpr int kGammaOne = 100;
constexpr const char* kProfileFilter = "Profile data (*.wpr)";

// Gives the file's path in the writable data folder, or an empty string when there is none;
// LoadCurveFile then skips that file, and OnOK reports it as a failed save for a custom curve.
QString DataFile(const char* name)
{
    const QString folder = WritableDataFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + QString::fromLatin1(name);
}

}  // namespace

CHdrOptionsDlg::CHdrOptionsDlg(QWidget* parent) : CSkinDialog(IDD_HDR_OPTIONS, parent)
{
    // Auto-update defaults to on when the profile has no value yet.
    m_bAutoUpdate = CProfile::GetProfileInt(ProfileKeys::kOption, ProfileKeys::kAutoUpdateP, 1) != 0;
}

CHdrOptionsDlg::~CHdrOptionsDlg() = default;

bool CHdrOptionsDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    const int captions[5] = {IDC_HO_WEIGHTING_CAPTION, IDC_HO_CURVE_SCALE, IDC_HO_RESPONSE_CAPTION,
                             IDC_HO_RESPONSE_CURVE_CAPTION, IDC_HO_PREVIEW_CAPTION};
    for (int i = 0; i < 5; ++i)
        SubclassDlgItem(captions[i], &m_captions[i]);
    // Hides the note before SetUpCurves, which may put a load failure in it; in the other order
    // that message would be cleared.
    ShowNote(QString());
    // Checks the radio buttons from the choices the caller set; a choice outside 0 to 2, such as
    // the default -1, leaves all three unchecked.
    WriteControls();
    m_barWeighting.SetColors(RGB(0, 0, 0), RGB(255, 255, 255), true);
    m_barWeighting.CreateOver(this, GetDlgItem(IDC_HO_WEIGHTING_BAR));
    m_barResponse.CreateOver(this, GetDlgItem(IDC_HO_RESPONSE_BAR));
    SetUpCurves();
    m_preview.CreateOver(this, GetDlgItem(IDC_HO_PREVIEW));

    SetSliderRange(IDC_HO_GAMMA, kGammaMin, kGammaMax, kGammaOne);
    LinkSliderEditFloat(IDC_HO_GAMMA, IDC_HO_GAMMA_EDIT, 100.0, 0);
    SetSliderPos(IDC_HO_GAMMA, kGammaOne);
    SetSliderDragMode(IDC_HO_GAMMA, true, false, 1.0f);
    m_curveWeighting.SetEditable(m_nWeighting == kCustom);
    m_curveResponse.SetEditable(m_nResponse == kCustom);
    OnCalculatePreview();
    return true;
}

void CHdrOptionsDlg::SetUpCurves()
{
    // Colour and tension are set before CreateOver, and the default points are built before a
    // saved curve is read over them.
    m_curveWeighting.m_crCurve = kCurveColour;
    m_curveWeighting.m_dTension = kMergeCurveTension;
    m_curveWeighting.CreateOver(this, GetDlgItem(IDC_HO_WEIGHTING_CURVE));
    m_curveWeighting.Points() = DefaultWeightingCurve();
    m_curveWeighting.Rebuild();
    m_curveResponse.m_crCurve = kCurveColour;
    m_curveResponse.m_dTension = kMergeCurveTension;
    m_curveResponse.CreateOver(this, GetDlgItem(IDC_HO_RESPONSE_CURVE));
    m_curveResponse.SetDisplayOptions(false, false, false, false);
    m_curveResponse.Points() = DefaultResponseCurve();
    m_curveResponse.Rebuild();

    // The curves of the last custom choice, kept in the writable data folder.
    m_strWeightingFile = DataFile("last.wp");
    m_strResponseFile = DataFile("last.cp");
    LoadCurveFile(m_curveWeighting, m_strWeightingFile,
                  QStringLiteral("The saved weighting curve could not be read; the default curve is used."));
    LoadCurveFile(m_curveResponse, m_strResponseFile,
                  QStringLiteral("The saved response curve could not be read; the default curve is used."));
}

// A missing path or file returns false without a note: only a file that exists but does not load
// is reported.
bool CHdrOptionsDlg::LoadCurveFile(CCurveWnd& curve, const QString& path, const QString& fallbackNote)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    if (curve.LoadCurve(path))
        return true;
    ShowNote(fallbackNote);
    return false;
}

void CHdrOptionsDlg::ShowNote(const QString& text)
{
    SetDlgItemText(*this, IDC_HO_CURVE_NOTE, text);
    ShowDlgItem(*this, IDC_HO_CURVE_NOTE, !text.isEmpty());
}

int CHdrOptionsDlg::CheckedRadio(const int (&ids)[3]) const
{
    // Returns the index of the first checked button, or -1 when none is checked or the controls
    // are missing.
    for (int i = 0; i < 3; ++i) {
        auto* button = qobject_cast<CSkinButton*>(GetSkinControl(ids[i]));
        if (button && button->GetCheck() == BST_CHECKED)
            return i;
    }
    return -1;
}

void CHdrOptionsDlg::WriteControls()
{
    for (int i = 0; i < 3; ++i) {
        if (auto* button = qobject_cast<CSkinButton*>(GetSkinControl(kWeightingIds[i])))
            button->SetCheck(i == m_nWeighting ? BST_CHECKED : BST_UNCHECKED);
        if (auto* button = qobject_cast<CSkinButton*>(GetSkinControl(kResponseIds[i])))
            button->SetCheck(i == m_nResponse ? BST_CHECKED : BST_UNCHECKED);
    }
    if (auto* button = qobject_cast<CSkinButton*>(GetSkinControl(IDC_HO_AUTO_UPDATE)))
        button->SetCheck(m_bAutoUpdate ? BST_CHECKED : BST_UNCHECKED);
}

bool CHdrOptionsDlg::ReadControls()
{
    m_nWeighting = CheckedRadio(kWeightingIds);
    m_nResponse = CheckedRadio(kResponseIds);
    auto* autoUpdate = qobject_cast<CSkinButton*>(GetSkinControl(IDC_HO_AUTO_UPDATE));
    m_bAutoUpdate = autoUpdate && autoUpdate->GetCheck() == BST_CHECKED;
    bool ok = false;
    // The radio and checkbox members are already updated when the gamma check fails, and m_dGamma
    // then keeps its earlier value; for example, 1.5 is taken, while text or a value that is not
    // finite shows the message.
    const double gamma = GetWindowText(GetSkinControl(IDC_HO_GAMMA_EDIT)).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(gamma)) {
        AfxMessageBox("Please enter a number.");
        return false;
    }
    m_dGamma = gamma;
    return true;
}

bool CHdrOptionsDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_HO_SMOOTHER:
    case IDC_HO_SHARPER:
    case IDC_HO_WEIGHTING_CUSTOM: OnWeightingType(); return true;
    case IDC_HO_NORMAL:
    case IDC_HO_IDEAL:
    case IDC_HO_RESPONSE_CUSTOM: OnResponseType(); return true;
    case IDC_HO_CALCULATE: OnCalculatePreview(); return true;
    case IDC_HO_LOAD: OnLoadProfile(); return true;
    case IDC_HO_SAVE: OnSaveProfile(); return true;
    default: return CSkinDialog::OnCommand(id);
    }
}

void CHdrOptionsDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    // Recomputes once the slider is released, not at every step of a drag.
    if (code == SB_ENDSCROLL && m_bAutoUpdate)
        OnCalculatePreview();
    CSkinDialog::OnHScroll(code, pos, sender);
}

void CHdrOptionsDlg::OnWeightingType()
{
    ReadControls();
    m_curveWeighting.SetEditable(m_nWeighting == kCustom);
    if (m_bAutoUpdate)
        OnCalculatePreview();
}

void CHdrOptionsDlg::OnResponseType()
{
    ReadControls();
    m_curveResponse.SetEditable(m_nResponse == kCustom);
    if (m_bAutoUpdate)
        OnCalculatePreview();
}

void CHdrOptionsDlg::SampleCustomTables()
{
    // A table is written only for a Custom choice and only when the caller supplied it; the other
    // choices leave their table as it was.
    if (m_nWeighting == kCustom && m_pWeightingTable)
        SampleMergeCurve(m_curveWeighting.GetPoints(), *m_pWeightingTable, m_b16Bit);
    if (m_nResponse == kCustom && m_pResponseTable)
        SampleMergeCurve(m_curveResponse.GetPoints(), *m_pResponseTable, m_b16Bit);
}

void CHdrOptionsDlg::OnCalculatePreview()
{
    if (!ReadControls())
        return;
    // The tables are sampled before the merge so that it uses the curves as they are drawn now.
    SampleCustomTables();
    // With no quick copies nothing is merged or redrawn.
    if (!m_pSources || m_pSources->empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_merged.MergeExposures(m_pSources, nullptr, m_nWeighting, m_pWeightingTable,
                            EffectiveResponse(*m_pSources, m_nResponse), m_pResponseTable);
    // The preview is tone-mapped only when the merge produced data and Create returns 0; it is
    // repainted either way.
    if (m_merged.HasData() &&
        m_preview.m_image.Create(m_merged.GetWidth(), m_merged.GetHeight(), 24) == 0) {
        CToneMapEngine engine;
        engine.MapForDisplay(m_preview.m_image.GetPixels(), &m_merged, float(m_dGamma));
    }
    m_preview.update();
    QApplication::restoreOverrideCursor();
}

void CHdrOptionsDlg::OnOK()
{
    ReadControls();
    CProfile::WriteProfileInt(ProfileKeys::kOption, ProfileKeys::kAutoUpdateP, m_bAutoUpdate ? 1 : 0);
    SampleCustomTables();
    const struct {
        bool custom;
        CCurveWnd& curve;
        const QString& file;
    } curves[] = {{m_nWeighting == kCustom && m_pWeightingTable, m_curveWeighting, m_strWeightingFile},
                  {m_nResponse == kCustom && m_pResponseTable, m_curveResponse, m_strResponseFile}};
    // Each custom curve that has a caller table is saved to its last-used file; a failed save
    // shows a message but does not stop the dialog from closing.
    for (const auto& c : curves)
        if (c.custom && (c.file.isEmpty() || !c.curve.SaveCurve(c.file, LinkRule::kRefuse)))
            AfxMessageBox(WithFileFailure("Can't save the file"));
    // Only this second read decides whether the dialog closes, so a gamma that is not a number
    // keeps it open.
    if (!ReadControls())
        return;
    EndDialog(IDOK);
}

void CHdrOptionsDlg::OnLoadProfile()
{
    // Profiles hold only the weighting curve; the response curve is never loaded here.
    CFileDialog dialog(this, QStringLiteral("Load Profile"), WritableDataFolder(), QString::fromLatin1(kProfileFilter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // A failed load leaves the note naming the file and skips the preview.
    if (!LoadCurveFile(m_curveWeighting, path,
                       QFileInfo(path).fileName() + QStringLiteral(" could not be read; the curve is unchanged.")))
        return;
    ShowNote(QString());
    m_curveWeighting.update();
    if (m_bAutoUpdate)
        OnCalculatePreview();
}

void CHdrOptionsDlg::OnSaveProfile()
{
    CSaveFileDialog dialog(this, QStringLiteral("Save Profile"), WritableDataFolder(), QString::fromLatin1(kProfileFilter));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Unlike the last-used files saved in OnOK, a profile save uses LinkRule::kFollow.
    if (!m_curveWeighting.SaveCurve(dialog.FinalPath(), LinkRule::kFollow))
        AfxMessageBox(WithFileFailure("Can't save the file"));
}
