#include "GalleryBatch.h"
#include "GalleryGrab.h"
#include "GalleryToneMap.h"

#include "image/HdrImage.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/ExportTypeDlg.h"
#include "tonemap/dialog/NewBatchSetDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "ui/SkinButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace {

// The Tone Mapping dialog whose batch dialogs are shown and grabbed: New Batch Set answers OK
// with the name it proposes, Select Exported Type is cancelled.
class CBatchGrabDlg : public CToneMapDlg {
public:
    explicit CBatchGrabDlg(const QString& folder) : m_folder(folder) {}
    int m_written = 0;

protected:
    int RunNewBatchSetDialog(CNewBatchSetDlg& dialog) override
    {
        dialog.Create(IDD_NEW_BATCH_SET, this);
        m_written += SavePagePicture(&dialog, m_folder, "dialog-206-new-batch-set");
        dialog.DestroyWindow();
        return IDOK;
    }
    int RunExportTypeDialog(CExportTypeDlg& dialog) override
    {
        dialog.Create(IDD_EXPORT_TYPE, this);
        m_written += SavePagePicture(&dialog, m_folder, "dialog-207-export-type");
        dialog.DestroyWindow();
        return IDCANCEL;
    }

private:
    QString m_folder;
};

// The method's radio as a click would choose it (it renders), then "Add to Batch".
void AddWithMethod(CBatchGrabDlg& dialog, int radioId)
{
    if (auto* radio = qobject_cast<CSkinButton*>(dialog.FindSkinControl(radioId)))
        radio->click();
    dialog.OnAddToBatch();
}

}  // namespace

int GrabBatchPages(const QString& folder)
{
    QTemporaryDir settings, batch;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const QString batchFolder = batch.path() + u'/';
    CProfile::WriteProfileString(ProfileKeys::kBatch, ProfileKeys::kPath, batchFolder);
    // Two older sets, so the list of dialog 206 has something to show.
    for (const char* name : {"Harbour.batch", "Old Town.batch"}) {
        QFile set(batchFolder + QString::fromLatin1(name));
        set.open(QIODevice::WriteOnly);
    }

    CHdrImage scene;
    MakeToneMapScene(scene, 900, 600);
    CBatchGrabDlg dialog(folder);
    dialog.m_pSourceHdr = &scene;
    dialog.m_strSourcePath = QStringLiteral("/photos/Evening.hdr");
    dialog.Create(IDD_TONEMAP, nullptr);
    dialog.KillTimer(0);
    for (int radioId : {IDC_TM_EYE_CATCHING, IDC_TM_ULTRA_CONTRAST, IDC_TM_PHOTOGRAPHIC})
        AddWithMethod(dialog, radioId);
    // The list's pictures are read beside the window; the page waits for them.
    QElapsedTimer waited;
    waited.start();
    while (dialog.m_pBatchPanel && dialog.m_pBatchPanel->m_thumbnailRead.IsBusy() && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    dialog.m_written += SavePagePicture(&dialog, folder, "dialog-205-batch-panel");
    if (dialog.m_pBatchPanel)
        dialog.m_pBatchPanel->OnProcessBatch();
    const int written = dialog.m_written;
    dialog.DestroyWindow();
    return written == 3 ? written : -1;
}
