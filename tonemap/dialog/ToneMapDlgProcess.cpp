// "Process": the final render saved in the format the chosen name asks for, the save that
// "Full" and the batch run share, the stopwatch and "Open Saved Image".

#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/base/BracketSaveNames.h"
#include "platform/base/FileFailure.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialogcore/SaveFormats.h"
#include "tonemap/engine/FinalResultSave.h"
#include "ui/SaveFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <chrono>

namespace {
const char* const kSaveFailed = "Can't save the file";
const char* const kReadOnlyFile = "Read-Only file\nThe existing file is read only and it can't be overwritten.";

// The folder of the last save; before the first one (or when it has gone), the source
// picture's folder, else home.
QString OutputFolder(const QString& sourcePath)
{
    const QString stored = CProfile::GetProfileString(ProfileKeys::kDocument, ProfileKeys::kOutPath);
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    const QFileInfo source(sourcePath);
    if (!sourcePath.isEmpty() && source.absoluteDir().exists())
        return source.absolutePath();
    return QDir::homePath();
}
}  // namespace

void CToneMapDlg::OnOK()
{
    if (IsNoImage())
        return;
    // Asked while a render runs: Process follows once it is over, never silently nothing.
    if (IsRendering()) {
        m_bProcessPending = true;
        return;
    }
    UpdateData(true);
    m_bWant16Bit = 0;
    const QString path = AskOutputPath();
    RepaintEditors();
    if (path.isEmpty())
        return;
    CProfile::WriteProfileString(ProfileKeys::kDocument, ProfileKeys::kOutPath, QFileInfo(path).absolutePath());
    m_bWant16Bit = WantsTiff16(path.toStdString()) ? 1 : 0;

    LapTime();
    const FinalRenderScope finalRender(*this);
    Render(RENDER_FINAL, true);
    const bool saved = SaveResult(path);
    m_bWant16Bit = 0;
    m_pResult16.reset();
    if (!saved)
        return;
    m_strLastSaved = path;
    ShowControl(IDC_TM_OPEN_SAVED, SW_SHOW);
    const double seconds = LapTime();
    m_preview.ShowCaptionOnce(QString::asprintf("Image was Created and Saved in %0.3lf s", seconds));
}

QString CToneMapDlg::AskOutputPath()
{
    CSaveFileDialog dialog(this, QStringLiteral("Save image"));
    QStringList filters;
    for (const SaveFormat& format : kSaveFormats)
        filters << QString::fromLatin1(format.filterText);
    dialog.setNameFilters(filters);
    const QString folder = OutputFolder(m_strSourcePath);
    dialog.setDirectory(folder);
    dialog.SetSourcePictures(m_sourcePictures);
    dialog.SelectProposedName(QString::fromStdString(StemClearOfSources(
        folder.toStdString(), QFileInfo(m_strSourcePath).completeBaseName().toStdString(), m_sourcePictures)));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.FinalPath();
}

// The save is the engine's; the dialog shows its captions and says what went wrong.
bool CToneMapDlg::SaveResult(const QString& path, LinkRule links)
{
    const std::string target = path.toStdString();
    // Asked first, so that a read-only target shows no saving caption.
    if (IsReadOnlyResultFile(target)) {
        MessageBox(kReadOnlyFile, MB_OK);
        return false;
    }
    const bool saving16 = m_bWant16Bit && m_pResult16 && m_result.GetWidth() > 0 && m_result.GetHeight() > 0;
    if (saving16) {
        m_preview.SetProgress(100);
        m_preview.ShowCaptionOnce(QStringLiteral(" Saving 16bit TIFF...wait... "));
    }
    if ((saving16 || (!m_bWant16Bit && m_result.HasPixels())) && SaveBlendsPanoSeam(*this))
        m_preview.ShowCaptionOnce(QStringLiteral("Blending..."));
    const FinalSaveResult result = SaveFinalResult(*this, target, links);
    if (saving16)
        m_preview.SetProgress(0);
    switch (result) {
    case FinalSaveResult::kSaved: return true;
    case FinalSaveResult::kReadOnly: MessageBox(kReadOnlyFile, MB_OK); break;
    case FinalSaveResult::kNoMemory: MessageBox("Memory allocation error!", MB_OK | MB_ICONERROR); break;
    case FinalSaveResult::kFailed: MessageBox(WithFileFailure(kSaveFailed), MB_OK | MB_ICONERROR); break;
    }
    return false;
}

double CToneMapDlg::LapTime()
{
    using namespace std::chrono;
    const double now = duration<double>(steady_clock::now().time_since_epoch()).count();
    const double lap = now - m_dLapStart;
    m_dLapStart = now;
    return lap;
}

void CToneMapDlg::OnOpenSavedImage()
{
    if (!OpenWithDesktop(m_strLastSaved))
        MessageBox("No application!\nThere is no application associated with this type of saved image.", MB_OK);
    ShowControl(IDC_TM_OPEN_SAVED, SW_HIDE);
}

void CToneMapDlg::RepaintEditors()
{
    m_curvesEditor.update();
    m_equalizerEditor.update();
    m_hueShiftEditor.update();
}
