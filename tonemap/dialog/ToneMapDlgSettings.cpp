// "Method and Color Settings" files of the Tone Mapping dialog ("S" and "L"), and the captions
// that loading refreshes.

#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/archive/ToneSettingsFile.h"
#include "platform/base/FileFailure.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/engine/filters/FilterTable.h"
#include "tonemap/engine/finishing/KelvinTable.h"
#include "tonemap/engine/ToneSettingsTransfer.h"
#include "tonemap/engine/finishing/PickerItems.h"
#include "ui/FileDialog.h"
#include "ui/SaveFileDialog.h"

#include <QFileInfo>

namespace {
// Both the load and the save dialog offer only this filter.
const char* const kSettingsFilter = "Method and Color Settings (*.krs)";
// Pixels left between the shortened filter button and the mixer button when both are shown.
constexpr int kMixerGap = 4;
}  // namespace

// Returns the chosen path, or an empty string when the user cancels. Loading accepts only an
// existing file; saving repeats until the file name holds neither * nor ?.
QString CToneMapDlg::AskSettingsPath(bool save)
{
    if (!save) {
        CFileDialog dialog(this, QStringLiteral("Load Method and Color"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QString::fromLatin1(kSettingsFilter));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
    CSaveFileDialog dialog(this, QStringLiteral("Save Current Method and Color"));
    dialog.setNameFilter(QString::fromLatin1(kSettingsFilter));
    dialog.selectFile(QStringLiteral("*.krs"));
    // The pattern it starts with, or any other, names no file: the dialog stays.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QString chosen = dialog.FinalPath();
        const QString name = QFileInfo(chosen).fileName();
        if (!chosen.isEmpty() && !name.contains(u'*') && !name.contains(u'?'))
            return chosen;
    }
}

void CToneMapDlg::OnSaveSettings()
{
    // Reads the controls into the members before the file dialog opens; the engine inputs are set
    // only once a path is chosen.
    UpdateData(true);
    const QString path = AskSettingsPath(true);
    if (path.isEmpty())
        return;
    // Both run before CaptureToneSettings, which reads the dialog's state, so the file holds the
    // values now on screen.
    SetEngineInputs();
    StoreSliderValues();
    if (!WriteToneSettingsFile(path.toStdString(), CaptureToneSettings(*this)))
        MessageBox(WithFileFailure("Can't save the file"), MB_OK | MB_ICONERROR);
}

void CToneMapDlg::OnLoadSettings()
{
    CloseFloatingPanels();
    const QString path = AskSettingsPath(false);
    // A file that cannot be opened is passed over silently, as before.
    if (path.isEmpty() || !QFileInfo(path).isReadable())
        return;
    ToneSettings settings;
    std::string reason;
    // On failure nothing is applied; the reason is filled in, but the message names only the path.
    if (!ReadToneSettingsFile(path.toStdString(), settings, reason)) {
        MessageBox("Can't load settings\n" + path.toStdString() +
                       " is damaged or not a Method and Color Settings file",
                   MB_OK | MB_ICONERROR);
        return;
    }
    ApplySettings(settings);
}

// ShowAppliedSettings ends with UpdateData(false), which writes the members to the controls.
// OnQuick then reads them back with UpdateData(true) and renders Quick; in the other order the
// preview would use the old control values.
void CToneMapDlg::ApplySettings(const ToneSettings& settings)
{
    ApplyToneSettings(*this, settings);
    ShowAppliedSettings(settings);
    OnQuick();
}

void CToneMapDlg::ShowAppliedSettings(const ToneSettings& settings)
{
    ShowStreamMatch(settings);
    SetEqualizerScaleText();
    SetSliderPos(IDC_GAMMA, m_nGammaPos);
    CopyEngineCurvesToEditors();
    m_curvesEditor.SetEditable(m_bCurves);
    m_equalizerEditor.SetEditable(m_bEqualizer);
    m_hueShiftEditor.SetEditable(m_bHueShift);
    UpdateFilterCaption();
    UpdateKelvinCaption();
    EnableControl(IDC_TM_NR_OPTIONS, m_bNoiseReduction);
    // Comes after the captions, which may reset an out-of-range filter or Kelvin index to 0, so
    // the controls show the corrected values.
    UpdateData(false);
    UpdateMethodControls();
    UpdateEyeCatchingCaption();
    UpdateVividCaption();
}

void CToneMapDlg::SetEqualizerScaleText()
{
    // Range 1 shows x1, 2 shows x2, and any other value blanks the caption.
    const QString text = m_nEqualizerRange == 1   ? QStringLiteral("x1")
                         : m_nEqualizerRange == 2 ? QStringLiteral("x2")
                                                  : QString();
    SetControlText(IDC_TM_EQUALIZER_SCALE, text);
}

bool CToneMapDlg::FilterHasMixer(int filter)
{
    // Filters 1 to 11, 20 and 21 have a mixer; 0, 12 to 19 and every other number do not.
    return (filter >= 1 && filter <= 11) || filter == 20 || filter == 21;
}

void CToneMapDlg::UpdateFilterButtons()
{
    QWidget* mixer = FindSkinControl(IDC_TM_BW_MIXER);
    QWidget* filter = FindSkinControl(IDC_TM_FILTER);
    // When either control is missing the layout stays as it is, but the Light Tuner is still
    // enabled or disabled.
    if (mixer && filter) {
        const QRect m = mixer->geometry();
        const QRect f = filter->geometry();
        if (FilterHasMixer(m_nFilter)) {
            // With a mixer, the filter button ends kMixerGap short of it; without one, it spans to
            // the mixer's right edge. Filter left 10, mixer left 110 and width 30 give 96 or 130.
            filter->setGeometry(f.left(), f.top(), m.left() - f.left() - kMixerGap, f.height());
            mixer->show();
        } else {
            mixer->hide();
            filter->setGeometry(f.left(), f.top(), m.left() + m.width() - f.left(), f.height());
        }
    }
    EnableControl(IDC_TM_LIGHT_TUNER, m_nFilter < 20);
}

void CToneMapDlg::UpdateFilterCaption()
{
    UpdateFilterButtons();
    // An out-of-range filter is reset to 0 and kept, so FilterName gets only an index below
    // kFilterCount.
    if (m_nFilter < 0 || m_nFilter >= kFilterCount)
        m_nFilter = 0;
    SetControlText(IDC_TM_FILTER, QStringLiteral("Filter: ") + QString::fromLatin1(FilterName(m_nFilter)));
}

void CToneMapDlg::UpdateKelvinCaption()
{
    // An index from outside 0..35 is shown, and kept, as 0.
    if (m_nKelvinIndex < 0 || m_nKelvinIndex > kKelvinRowCount)
        m_nKelvinIndex = 0;
    SetControlText(IDC_TM_KELVIN, QString::fromStdString(KelvinCaptionText(m_nKelvinIndex)));
}
