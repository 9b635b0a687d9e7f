// Batch sets in the Tone Mapping dialog: "Add to Batch" (a new set through dialog 206, then an
// item of the current settings), "View Batch", and loading a set's source and an item's
// settings. What the files hold and where they go is the batch store's business.

#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/ExportTypeDlg.h"
#include "tonemap/dialog/NewBatchSetDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/dialog/ToneMapDocument.h"

#include "platform/base/BracketSaveNames.h"
#include "platform/base/FileFailure.h"
#include "platform/base/FileLock.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchFolderChange.h"
#include "tonemap/batch/BatchFolderLock.h"
#include "tonemap/batch/BatchItemAdd.h"
#include "tonemap/batch/BatchRun.h"
#include "tonemap/batch/BatchSetReplace.h"
#include "tonemap/batch/BatchSource.h"
#include "tonemap/engine/ToneSettingsTransfer.h"
#include "ui/TaskProgressDlg.h"

#include <QDir>
#include <QFileInfo>

#include <set>

namespace {
const char* const kSaveFailed = "Can't save the file";

QString BatchFolderSetting()
{
    const QString fallback = QDir::homePath() + QStringLiteral("/KORVABatch/");
    return QString::fromStdString(WithTrailingSeparator(
        CProfile::GetProfileString(ProfileKeys::kBatch, ProfileKeys::kPath, fallback).toStdString()));
}

// Only the mode matters here; an unreadable set is not a reason to ask.
bool IsHdrSetFile(const std::string& setFile)
{
    int mode = -1;
    return ReadBatchSetMode(setFile, mode) && mode == kBatchSetHdr;
}

// "Saving HDR Data, wait...": the dialog under it takes no input while the set is written.
class SavingProgress {
public:
    explicit SavingProgress(QWidget* owner) : m_progress(QStringLiteral("Saving HDR Data, wait..."))
    {
        m_progress.Create(owner);
        m_progress.CenterWindow(owner);
        m_progress.SetRange(0, 0);
    }
    ~SavingProgress() { m_progress.DestroyWindow(); }

private:
    CTaskProgressDlg m_progress;
};

// Another program is changing the folder: true, the lock named in reason. A stage a killed
// program left is settled meanwhile, as before any read.
bool FolderBusy(const std::string& folder, std::string& reason)
{
    const CBatchFolderChange change(folder, BatchFolderWait::kTryOnce);
    if (!IsLockBusy(change.Failure()))
        return false;
    reason = DescribeBatchFailure(change.Failure());
    return true;
}
}  // namespace

int CToneMapDlg::RunNewBatchSetDialog(CNewBatchSetDlg& dialog) { return dialog.DoModal(); }

int CToneMapDlg::RunExportTypeDialog(CExportTypeDlg& dialog) { return dialog.DoModal(); }

void CToneMapDlg::HideBatchPanel()
{
    if (m_pBatchPanel)
        m_pBatchPanel->HidePanel();
}

void CToneMapDlg::CreateBatchPanel()
{
    m_pBatchPanel = new CBatchPanelDlg;
    m_pBatchPanel->m_pOwner = this;
    m_pBatchPanel->CreateOver(this, GetDlgItem(IDC_TM_PREVIEW));
}

void CToneMapDlg::OnAddToBatch()
{
    if (!m_preview.m_image.HasPixels() || IsNoImage() || m_pBatchRun || m_bRendering)
        return;
    // A click while an earlier Add waits for the folder adds nothing: that one writes what
    // was on show at its click, and replacing it would drop a request the user already made,
    // while keeping both would turn an impatient second click into a second item.
    if (m_pendingBatchAdd)
        return;
    // Open panels hand their values over first, so the item holds what the preview shows.
    ClosePanelsBeforeRender();
    DestroyPickers();
    auto add = std::make_unique<PendingBatchAdd>();
    UpdateData(true);
    SetEngineInputs();
    StoreSliderValues();
    add->item = CaptureBatchItem(*this, m_preview.m_image);
    if (!m_pBatchPanel || m_pBatchPanel->GetSetPath().isEmpty()) {
        HideBatchPanel();
        QString folder, setPath;
        if (!AskNewBatchSet(folder, setPath))
            return;
        add->folder = folder.toStdString();
        add->setPath = setPath.toStdString();
        add->replaceSet = true;
    } else {
        add->setPath = m_pBatchPanel->GetSetPath().toStdString();
    }
    m_pendingBatchAdd = std::move(add);
    TryPendingBatchAdd();
}

void CToneMapDlg::OnBatchAddTimer()
{
    // A render or a run pumps messages: the timer comes again once it is over.
    if (m_bRendering || m_pBatchRun)
        return;
    KillTimer(kBatchAddTimer);
    if (m_pendingBatchAdd)
        TryPendingBatchAdd();
}

void CToneMapDlg::TryPendingBatchAdd()
{
    PendingBatchAdd& add = *m_pendingBatchAdd;
    ++add.tries;
    if (add.replaceSet && !ReplacePendingBatchSet(add))
        return;
    AddPendingBatchItem(add);
}

bool CToneMapDlg::RetryPendingBatchAdd(PendingBatchAdd& add, const FileFailure& failure)
{
    if (!IsLockBusy(failure) || add.tries > kBatchAddRetries)
        return false;
    // From now on the set is written as it was at the click, not as the dialog may hold it by then.
    if (!add.setCaptured && !CaptureBatchSet(*this, add.set))
        return false;
    add.setCaptured = true;
    SetTimer(kBatchAddTimer, kBatchAddDelayMs);
    return true;
}

bool CToneMapDlg::ReplacePendingBatchSet(PendingBatchAdd& add)
{
    const BatchSetContent* content = add.setCaptured ? &add.set : nullptr;
    const auto write = [this, content](const std::string& file, const std::string& finalFile) {
        SavingProgress progress(this);
        return content ? ::WriteBatchSet(*content, file, finalFile) : ::WriteBatchSet(*this, file, finalFile);
    };
    // Nothing of the old set goes when the new one could not take its place.
    FileFailure failure;
    if (!ReplaceBatchSet(add.setPath, write, failure, {}, BatchFolderWait::kTryOnce)) {
        if (RetryPendingBatchAdd(add, failure))
            return false;
        m_pendingBatchAdd.reset();
        MessageBox(BatchFailureMessage(kSaveFailed, failure), MB_OK | MB_ICONERROR);
        return false;
    }
    add.replaceSet = false;
    // The source of the set just made is the dialog's, so loading its items does not read it
    // again; unless the set was written as it was at the click and the dialog's changed since.
    const QString setPath = QString::fromStdString(add.setPath);
    if (!add.setCaptured || EngineHoldsBatchSet(*this, add.set))
        m_batchSetFile = QString::fromStdString(BatchSetFilePath(add.setPath));
    else
        m_batchSetFile.clear();
    if (!m_pBatchPanel)
        CreateBatchPanel();
    m_pBatchPanel->SetSetName(setPath);
    m_pBatchPanel->ShowFolder(QString::fromStdString(add.folder));
    if (failure.problem != FileProblem::kNone)
        MessageBox(BatchFailureMessage("The Batch Set was saved, but the folder could not be synced", failure),
                   MB_OK | MB_ICONWARNING);
    return true;
}

void CToneMapDlg::AddPendingBatchItem(PendingBatchAdd& add)
{
    const BatchSetContent* content = add.setCaptured ? &add.set : nullptr;
    const auto writeSet = [this, content](const std::string& setFile) {
        SavingProgress progress(this);
        return content ? ::WriteBatchSet(*content, setFile) : ::WriteBatchSet(*this, setFile);
    };
    const auto writeItem = [&add](const std::string& itemPath) { return WriteBatchItemFile(itemPath, add.item); };
    std::string itemPath;
    FileFailure failure;
    if (!AddBatchItem(add.setPath, writeSet, writeItem, itemPath, failure, BatchFolderWait::kTryOnce)) {
        if (RetryPendingBatchAdd(add, failure))
            return;
        m_pendingBatchAdd.reset();
        MessageBox(BatchFailureMessage(kSaveFailed, failure), MB_OK | MB_ICONERROR);
        return;
    }
    m_pendingBatchAdd.reset();
    // The set shown may have changed while the add waited: the list is its folder's.
    if (!m_pBatchPanel)
        return;
    m_pBatchPanel->m_pOwner = this;
    m_pBatchPanel->FillList(QString::fromStdString(itemPath));
    m_pBatchPanel->ShowPanel(1);
}

bool CToneMapDlg::AskNewBatchSet(QString& folder, QString& setPath)
{
    folder = BatchFolderSetting();
    CNewBatchSetDlg dialog(this);
    dialog.m_strListFolder = folder;
    dialog.m_strFolder = folder;
    // The set's files are named after it: a name of one of the source pictures is kept clear.
    const QString title = QString::fromStdString(
        StemClearOfSources(folder.toStdString(), QFileInfo(m_strSourcePath).completeBaseName().toStdString(), m_sourcePictures));
    if (!title.isEmpty())
        dialog.m_strName = title;
    ShowHelpPage("batchnew.htm");
    if (RunNewBatchSetDialog(dialog) != IDOK) {
        ShowHelpPage("tonemap2.htm");
        return false;
    }
    folder = QString::fromStdString(WithTrailingSeparator(dialog.m_strFolder.toStdString()));
    setPath = folder + dialog.m_strName;
    CreateFolderPath(folder);
    CProfile::WriteProfileString(ProfileKeys::kBatch, ProfileKeys::kPath, folder);
    return true;
}

void CToneMapDlg::CreateFolderPath(const QString& folder) { ::CreateFolderPath(folder.toStdString()); }



bool CToneMapDlg::ConfirmSetReplacesImage(const std::string& setFile)
{
    // A run asked once before it started.
    if (m_pBatchRun || !m_pDocument || !m_pSourceHdr || !m_pDocument->HasUnsavedChanges())
        return true;
    return !IsHdrSetFile(setFile) || m_pDocument->ConfirmReplaceImage();
}

bool CToneMapDlg::ConfirmBatchRunSources(const std::vector<BatchListEntry>& items)
{
    if (!m_pDocument || !m_pSourceHdr || !m_pDocument->HasUnsavedChanges())
        return true;
    std::set<std::string> sets;
    for (const BatchListEntry& item : items)
        sets.insert(BatchSetFilePath(BatchSetPathOf(item.path)));
    sets.erase(m_batchSetFile.toStdString());
    for (const std::string& setFile : sets)
        if (IsHdrSetFile(setFile))
            return m_pDocument->ConfirmReplaceImage();
    return true;
}

bool CToneMapDlg::LoadBatchSet(const QString& setFile, std::string* reason, bool* folderBusy)
{
    const std::string file = setFile.toStdString();
    std::string why;
    if (folderBusy && FolderBusy(BatchSetPlaceOf(file).folder, why)) {
        // The document's question waits for a load that can go ahead.
        *folderBusy = true;
    } else if (!ConfirmSetReplacesImage(file))
        why = "the document keeps its picture";
    else if (::LoadBatchSet(*this, m_pSourceHdr, file, why, BatchFolderWait::kTryOnce, folderBusy))
        why.clear();
    else if (why.empty())
        why = "the set cannot be read";
    if (!why.empty()) {
        if (reason)
            *reason = why;
        return false;
    }
    if (!m_bPseudoHdr && m_pDocument)
        m_pDocument->ImageReplacedBySet();
    m_preview.m_image.Free();
    ApplyBatchSetLook();
    return true;
}

void CToneMapDlg::ApplyBatchSetLook()
{
    QString suffix;
    if (m_pBatchPanel) {
        const QString setPath = m_pBatchPanel->GetSetPath();
        suffix = QStringLiteral(" (Batch Set: ") + setPath.mid(setPath.lastIndexOf(u'/') + 1) + QStringLiteral(")");
    }
    const bool pseudo = m_bPseudoHdr != 0;
    setWindowTitle((pseudo ? QStringLiteral("Pseudo HDR tone-mapping") : QStringLiteral("Tone Mapping")) + suffix);
    ShowMethodsForSource();
    m_memoryBar.setVisible(!pseudo);
    update();
}

bool CToneMapDlg::SwitchBatchSet(const QString& setFile, std::string* reason, bool* folderBusy)
{
    if (setFile == m_batchSetFile)
        return true;
    if (!LoadBatchSet(setFile, reason, folderBusy))
        return false;
    m_batchSetFile = setFile;
    return true;
}

bool CToneMapDlg::ReadBatchItem(const QString& itemPath, bool render, std::string* reason)
{
    BatchItemRecord item;
    std::string why;
    if (!ReadBatchItemFile(itemPath.toStdString(), item, why) || !ApplyBatchItem(*this, item, why)) {
        if (reason)
            *reason = why;
        return false;
    }
    ShowAppliedSettings(item.settings);
    if (render)
        OnQuick();
    return true;
}

void CToneMapDlg::RestoreSettings(const ToneSettings& shown, const CParameterBlocks& remembered)
{
    m_blocks = remembered;
    ApplyToneSettings(*this, shown);
    LoadSliderValues();
    // The rows on show are the restored method's; none belong to the last item's method.
    m_nPrevMethod = m_nMethod;
    ShowAppliedSettings(shown);
    m_blocks = remembered;  // showing may store the rows on show back into a method's block
}

void CToneMapDlg::OnViewBatch()
{
    if (!m_pBatchPanel) {
        CreateBatchPanel();
        m_pBatchPanel->ShowFolder(BatchFolderSetting());
        m_pBatchPanel->FillList(QString());
    } else if (m_pBatchPanel->IsShown()) {
        m_pBatchPanel->ShowPanel(0);
        return;
    }
    CloseFloatingPanels();
    m_pBatchPanel->m_pOwner = this;
    m_pBatchPanel->ShowPanel(1);
}
