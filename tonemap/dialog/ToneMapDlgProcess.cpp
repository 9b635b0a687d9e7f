// "Process": the final render saved in the format the chosen name asks for, the save that
// "Full" and the batch run share, the stopwatch and "Open Saved Image".

#include "tonemap/dialog/PanoSeam.h"
#include "tonemap/dialog/SaveFormats.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <memory>
#include <new>

namespace {
constexpr int kResultJpegQuality = 92;
const char* const kSaveFailed = "Can't save the file";

// The file's own read-only mark, whoever runs the program.
bool IsReadOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}
}  // namespace

void CToneMapDlg::OnOK()
{
    // A render pumps messages; the final render must not be queued behind it and then missed.
    if (IsNoImage() || m_bRendering)
        return;
    UpdateData(true);
    m_bWant16Bit = 0;
    const QString path = AskOutputPath();
    RepaintEditors();
    if (path.isEmpty())
        return;
    CProfile::WriteProfileString(ProfileKeys::kDocument, ProfileKeys::kOutPath, QFileInfo(path).absolutePath());
    m_bWant16Bit = WantsTiff16(path.toStdString()) ? 1 : 0;

    LapTime();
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
    QFileDialog dialog(this, QStringLiteral("Save image"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const SaveFormat& format : kSaveFormats)
        filters << QString::fromLatin1(format.filterText);
    dialog.setNameFilters(filters);
    dialog.setDirectory(CProfile::GetProfileString(ProfileKeys::kDocument, ProfileKeys::kOutPath));
    dialog.selectFile(QFileInfo(m_strSourcePath).completeBaseName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const int filterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
    return QString::fromStdString(WithFilterExtension(dialog.selectedFiles().constFirst().toStdString(), filterIndex));
}

bool CToneMapDlg::SaveResult(const QString& path)
{
    if (IsReadOnlyFile(path)) {
        MessageBox("Read-Only file\nThe existing file is read only and it can't be overwritten.", MB_OK);
        return false;
    }
    m_result.m_nJpegQuality = kResultJpegQuality;
    m_result.m_bFullChroma = true;
    const std::string target = path.toStdString();
    bool saved = false;
    try {
        saved = m_bWant16Bit ? BlendAndSave16(target) : BlendAndSave8(target);
    } catch (const std::bad_alloc&) {
        MessageBox("Memory allocation error!", MB_OK | MB_ICONERROR);
        return false;
    }
    if (!saved)
        MessageBox(kSaveFailed, MB_OK | MB_ICONERROR);
    return saved;
}

// The 16-bit TIFF alone: no 8-bit picture follows it under the same name.
bool CToneMapDlg::BlendAndSave16(const std::string& path)
{
    const int width = m_result.GetWidth();
    const int height = m_result.GetHeight();
    if (!m_pResult16 || width <= 0 || height <= 0)
        return false;
    m_preview.SetProgress(100);
    m_preview.ShowCaptionOnce(QStringLiteral(" Saving 16bit TIFF...wait... "));
    bool saved;
    if (m_bPano360 && m_nPanoExtension > 0 && m_nPanoExtension < width) {
        m_preview.ShowCaptionOnce(QStringLiteral("Blending..."));
        const int blendedWidth = width - m_nPanoExtension;
        std::unique_ptr<std::uint16_t[]> blended(new std::uint16_t[std::size_t(blendedWidth) * height * 3]);
        BlendPanoSeam(m_pResult16.get(), std::size_t(width) * 3, blended.get(), std::size_t(blendedWidth) * 3,
                      width, height, m_nPanoExtension);
        saved = WriteTiff16(path, blended.get(), blendedWidth, height);
    } else {
        saved = WriteTiff16(path, m_pResult16.get(), width, height);
    }
    m_pResult16.reset();
    m_preview.SetProgress(0);
    return saved;
}

// The blend works on a copy: the preview keeps showing the render.
bool CToneMapDlg::BlendAndSave8(const std::string& path)
{
    if (!m_result.HasPixels())
        return false;
    const int width = m_result.GetWidth();
    if (!m_bPano360 || m_nPanoExtension <= 0 || m_nPanoExtension >= width)
        return m_result.Save(path) == 0;
    m_preview.ShowCaptionOnce(QStringLiteral("Blending..."));
    CBitmapImage blended;
    if (blended.Create(width - m_nPanoExtension, m_result.GetHeight(), 24) != 0)
        throw std::bad_alloc();
    BlendPanoSeam(m_result.GetPixels(), std::size_t(m_result.GetRowBytes()), blended.GetPixels(),
                  std::size_t(blended.GetRowBytes()), width, m_result.GetHeight(), m_nPanoExtension);
    blended.m_nJpegQuality = kResultJpegQuality;
    blended.m_bFullChroma = true;
    return blended.Save(path) == 0;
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
