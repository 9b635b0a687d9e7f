#pragma once
// The batch run over the live Tone Mapping dialog: each item's set and settings go into the
// dialog (no Quick render between), the final render, and the dialog's save. A progress window
// modal to the dialog counts the items and takes Cancel, which renders see as well.

#include "tonemap/batch/BatchRun.h"

class CBatchPanelDlg;
class CTaskProgressDlg;
class CToneMapDlg;

class CBatchRunDlgHost : public IBatchRunHost {
public:
    CBatchRunDlgHost(CToneMapDlg& owner, CBatchPanelDlg& panel, CTaskProgressDlg& progress);

    bool LoadItem(const std::string& itemPath, std::string& reason) override;
    bool RenderFinal(std::string& reason) override;
    bool SaveResult(const std::string& outputPath, std::string& reason) override;
    bool Cancelled() override;
    void ItemStarting(int index, int count) override;

private:
    CToneMapDlg& m_owner;
    CBatchPanelDlg& m_panel;
    CTaskProgressDlg& m_progress;
    bool m_bCancelled = false;
};

// Runs the items with the dialog; the dialog refuses to close and the progress window keeps
// everything else out until it returns.
BatchRunResult RunBatchInDialog(CToneMapDlg& owner, CBatchPanelDlg& panel, const std::vector<BatchListEntry>& items,
                                const BatchRunOptions& options);

// Asks before a run replaces files that exist, naming them, with No as the default; true when
// nothing would be replaced or the user agreed.
bool ConfirmBatchReplace(const CToneMapDlg& owner, const std::vector<BatchListEntry>& items, const std::string& extension);
