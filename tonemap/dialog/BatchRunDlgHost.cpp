/*
 * Connects the generic batch run to the live Tone Mapping dialog. RunBatchInDialog opens a
 * progress window and installs a host on the dialog for the run's length. It then hands the items
 * to RunBatch, which calls back LoadItem, RenderFinal, SaveResult, Cancelled and ItemStarting as
 * it goes. Loading goes through the batch panel without a Quick render; rendering and saving go
 * through the dialog. The dialog's shown settings and parameter blocks are captured before the run
 * and restored after it.
 */
#include "tonemap/dialog/BatchRunDlgHost.h"

#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "platform/archive/ToneSettings.h"
#include "platform/base/MessageBox.h"
#include "tonemap/batch/BatchReplacedOutputs.h"
#include "tonemap/engine/ToneSettingsTransfer.h"
#include "ui/TaskProgressDlg.h"

#include <QString>

CBatchRunDlgHost::CBatchRunDlgHost(CToneMapDlg& owner, CBatchPanelDlg& panel, CTaskProgressDlg& progress)
    : m_owner(owner), m_panel(panel), m_progress(progress)
{
}

bool CBatchRunDlgHost::LoadItem(const std::string& itemPath, std::string& reason)
{
    // render is false because the run only wants the final render; a failed load leaves its reason
    // in reason.
    return m_panel.LoadItem(QString::fromStdString(itemPath), false, &reason);
}

bool CBatchRunDlgHost::RenderFinal(std::string& reason)
{
    // The old result is freed first so a render that produces nothing cannot leave the previous
    // item's pixels to be saved under this item's name.
    m_owner.m_result.Free();
    m_owner.Render(RENDER_FINAL, true);
    // Cancellation is checked before the pixel test, so a cancelled render reports "cancelled"
    // rather than "nothing was rendered".
    if (Cancelled()) {
        reason = "cancelled";
        return false;
    }
    if (!m_owner.m_result.HasPixels()) {
        reason = "nothing was rendered";
        return false;
    }
    return true;
}

bool CBatchRunDlgHost::SaveResult(const std::string& outputPath, std::string& reason)
{
    // The dialog's save reports only success or failure, so a failure gets one fixed reason.
    if (m_owner.SaveResult(QString::fromStdString(outputPath), LinkRule::kRefuse))
        return true;
    reason = "the picture could not be saved";
    return false;
}

bool CBatchRunDlgHost::Cancelled()
{
    // The progress window reports Cancel once; the run remembers it.
    if (!m_bCancelled)
        m_bCancelled = m_progress.CheckCancel();
    return m_bCancelled;
}

void CBatchRunDlgHost::ItemStarting(int index, int)
{
    // The count goes unused because the range was set to the item count up front. Position index
    // counts the items finished before this one, and the panel selection shows which item runs.
    m_progress.SetPos(index);
    m_panel.SelectItem(index);
}

BatchRunResult RunBatchInDialog(CToneMapDlg& owner, CBatchPanelDlg& panel, const std::vector<BatchListEntry>& items,
                                const BatchRunOptions& options)
{
    CTaskProgressDlg progress(QStringLiteral("Tone-Mapping Batch Data"));
    progress.Create(&owner);
    progress.CenterWindow(&owner);
    progress.SetRange(0, int(items.size()));
    progress.SetStep(1);
    progress.SetStatus(QStringLiteral("Processing... (Cancel may take some time)"));
    CBatchRunDlgHost host(owner, panel, progress);
    // Cleared on every way out, exceptions included.
    struct RunScope {
        CToneMapDlg& owner;
        RunScope(CToneMapDlg& dialog, IBatchRunHost* run) : owner(dialog) { owner.m_pBatchRun = run; }
        ~RunScope() { owner.m_pBatchRun = nullptr; }
    } scope(owner, &host);
    // Each item's load replaces the dialog's settings and blocks. So both are taken here and put
    // back after the final-render scope has closed.
    const ToneSettings shown = CaptureToneSettings(owner);
    const CParameterBlocks remembered = owner.m_blocks;
    BatchRunResult result;
    {
        // Between the renders too: the items' settings are the run's alone.
        const CToneMapDlg::FinalRenderScope finalRender(owner);
        result = RunBatch(items, options, host);
        progress.DestroyWindow();
    }
    owner.RestoreSettings(shown, remembered);
    return result;
}

bool ConfirmBatchReplace(const CToneMapDlg& owner, const std::vector<BatchListEntry>& items, const std::string& extension)
{
    // An empty question means nothing would be replaced and no box is shown. Otherwise only Yes
    // goes ahead, and MB_DEFBUTTON2 makes Enter answer No.
    const std::string question = BatchReplaceQuestion(BatchOutputsToReplace(items, extension, owner.m_sourcePictures));
    return question.empty() || AfxMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}
