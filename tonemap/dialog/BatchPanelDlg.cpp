#include "tonemap/dialog/BatchPanelDlg.h"

#include "image/BitmapImage.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WaitCursor.h"
#include "res/Resource.h"
#include "tonemap/batch/BatchFolderChange.h"
#include "tonemap/batch/BatchItemFile.h"
#include "tonemap/batch/BatchRun.h"
#include "tonemap/dialog/BatchRunDlgHost.h"
#include "tonemap/dialog/ExportTypeDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "ui/SkinButton.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

namespace {
constexpr int kLoadTimer = 1;
constexpr int kLoadDelayMs = 200;
// A listing that found the folder taken by another program tries again a few times.
constexpr int kRefillTimer = 2;
constexpr int kRefillDelayMs = 500;
constexpr int kRefillTries = 20;
constexpr int kColumns = 4;
constexpr int kRunButtons[] = {IDC_BP_REMOVE, IDC_BP_REMOVE_ALL, IDC_BP_PROCESS, IDOK};
const char* const kRemoveFailed = "Can't remove the batch item";

// Removing changes a set, so it takes the folder as every change does, trying once (the
// window's thread never waits); false, said to the user with the file that blocked, when not.
bool FolderTaken(const CBatchFolderChange& change)
{
    if (!change.Taken())
        AfxMessageBox(BatchFailureMessage(kRemoveFailed, change.Failure()), MB_OK | MB_ICONERROR);
    return change.Taken();
}

// The first few reasons, a line each.
std::string KeptReasons(const std::vector<std::string>& reasons)
{
    constexpr std::size_t kShown = 5;
    std::string text;
    for (std::size_t i = 0; i < reasons.size() && i < kShown; ++i)
        text += reasons[i] + "\n";
    if (reasons.size() > kShown)
        text += "...\n";
    return text;
}

bool IsInside(const QObject* object, const QWidget* panel)
{
    for (auto* widget = qobject_cast<const QWidget*>(object); widget; widget = widget->parentWidget())
        if (widget == panel)
            return true;
    return false;
}
}  // namespace

CBatchPanelDlg::CBatchPanelDlg(QWidget* parent) : CSkinDialog(IDD_BATCH_PANEL, parent)
{
    m_bModeless = true;
    m_bAutoRemove = CProfile::GetProfileInt(ProfileKeys::kBatch, ProfileKeys::kRemoveProcess, 1);
}

CBatchPanelDlg::~CBatchPanelDlg() { qApp->removeEventFilter(this); }

bool CBatchPanelDlg::CreateOver(QWidget* parent, QWidget* placeholder)
{
    if (!parent || !placeholder || !Create(IDD_BATCH_PANEL, parent))
        return false;
    setGeometry(placeholder->geometry());
    hide();
    return true;
}

bool CBatchPanelDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SubclassDlgItem(IDC_BP_CAPTION, &m_caption);
    if (auto* process = qobject_cast<CSkinButton*>(GetSkinControl(IDC_BP_PROCESS)))
        process->m_bAccent = process->m_bHighlighted = true;
    if (auto* autoRemove = qobject_cast<CSkinButton*>(GetSkinControl(IDC_BP_AUTO_REMOVE)))
        autoRemove->SetCheck(m_bAutoRemove ? BST_CHECKED : BST_UNCHECKED);
    m_grid.SetColumns(kColumns);
    m_grid.m_bFrame = true;
    m_grid.CreateOver(this, GetDlgItem(IDC_BP_LIST));
    m_grid.RemoveAll();
    SetControlText(IDC_BP_FOLDER, m_folder);
    SetSetName(m_setPath);
    // Escape hides the panel and Enter does nothing, before the Tone Mapping dialog's own filter.
    qApp->installEventFilter(this);
    return true;
}

bool CBatchPanelDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !IsShown() || !IsInside(watched, this))
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape)
        ShowPanel(0);
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

void CBatchPanelDlg::ShowOwnerPreview(bool shown)
{
    if (!m_pOwner)
        return;
    if (m_pOwner->m_preview.IsWindowCreated())
        m_pOwner->m_preview.setVisible(shown);
    m_pOwner->SetViewBatchCaption(shown ? QStringLiteral("View Batch") : QStringLiteral("Hide Batch"));
}

void CBatchPanelDlg::ShowPanel(int show)
{
    const bool shown = show > 0;
    ShowOwnerPreview(!shown);
    if (m_pOwner)
        m_pOwner->ShowHelpPage(shown ? "batch.htm" : "tonemap2.htm");
    setVisible(shown);
    if (shown)
        raise();
}

void CBatchPanelDlg::HidePanel()
{
    if (IsShown())
        ShowPanel(0);
}

void CBatchPanelDlg::OnOK() { ShowPanel(0); }

bool CBatchPanelDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_BP_REMOVE: OnRemove(); return true;
    case IDC_BP_REMOVE_ALL: OnRemoveAll(); return true;
    case IDC_BP_AUTO_REMOVE: OnAutoRemove(); return true;
    case IDC_BP_PROCESS: OnProcessBatch(); return true;
    default: return CSkinDialog::OnCommand(id);
    }
}

void CBatchPanelDlg::FillList(const QString& selectPath)
{
    m_itemPaths.clear();
    m_grid.RemoveAll();
    FileFailure unsettled;
    m_entries = ListBatchItems(m_folder.toStdString(), BatchFolderWait::kTryOnce, &unsettled);
    // Another program holds the folder: the list may lack what its stage holds, so it is read
    // again shortly.
    if (!IsLockBusy(unsettled) || ++m_refillTries > kRefillTries) {
        m_refillTries = 0;
    } else if (IsWindowCreated()) {
        m_refillSelection = selectPath;
        SetTimer(kRefillTimer, kRefillDelayMs);
    }
    TellUnsettled(unsettled);
    int selection = -1;
    for (const BatchListEntry& entry : m_entries) {
        const QString path = QString::fromStdString(entry.path);
        if (path == selectPath)
            selection = int(m_itemPaths.size());
        m_itemPaths.append(path);
        m_grid.AddItem(nullptr, QString::asprintf("%d: %s", int(m_itemPaths.size()), entry.fileName.c_str()), false);
    }
    SelectItem(selection);
    ReadThumbnails();
}

void CBatchPanelDlg::TellUnsettled(const FileFailure& unsettled)
{
    // A stage a replacement cut short and that could not be settled: the list may lack what it
    // holds and changes wait for it, so the user learns which and why, once.
    const std::string told = unsettled.problem == FileProblem::kNone || IsLockBusy(unsettled)
                                 ? std::string()
                                 : DescribeBatchFailure(unsettled);
    if (told.empty() || told == m_unsettledTold) {
        m_unsettledTold = told;
        return;
    }
    m_unsettledTold = told;
    AfxMessageBox("The batch folder holds a change that was cut short and could not be finished:\n" + told,
                  MB_OK | MB_ICONWARNING);
}

void CBatchPanelDlg::ReadThumbnails()
{
    // The pictures follow the list; an unreadable item keeps its place without one, so grid and
    // paths stay index for index. A list filled again meanwhile drops these.
    m_thumbnailRead.Start(m_itemPaths, [this, paths = m_itemPaths](BatchThumbnails& thumbnails) {
        if (paths != m_itemPaths)
            return;
        for (std::size_t i = 0; i < thumbnails.size(); ++i)
            m_grid.SetItemPicture(int(i), *thumbnails[i], false);
        m_grid.update();
    });
}

void CBatchPanelDlg::SelectItem(int index)
{
    m_grid.SelectItem(IsListIndex(index) ? index : -1);
    m_grid.update();
}

void CBatchPanelDlg::SetSetName(const QString& setPath)
{
    m_setPath = setPath;
    if (IsWindowCreated())
        SetControlText(IDC_BP_SET_NAME, setPath.mid(setPath.lastIndexOf(u'/') + 1));
}

void CBatchPanelDlg::ShowFolder(const QString& folder)
{
    m_folder = folder;
    if (IsWindowCreated())
        SetControlText(IDC_BP_FOLDER, folder);
}

bool CBatchPanelDlg::LoadItem(const QString& itemPath, bool render, std::string* reason, bool* folderBusy)
{
    if (!m_pOwner || !itemPath.contains(u'.')) {
        if (reason)
            *reason = "not a batch item";
        return false;
    }
    CWaitCursor wait;
    const QString previousSet = m_setPath;
    const QString setPath = QString::fromStdString(BatchSetPathOf(itemPath.toStdString()));
    // The title names the set being loaded.
    SetSetName(setPath);
    if (!m_pOwner->SwitchBatchSet(QString::fromStdString(BatchSetFilePath(setPath.toStdString())), reason,
                                  folderBusy)) {
        SetSetName(previousSet);
        return false;
    }
    return m_pOwner->ReadBatchItem(itemPath, render, reason);
}

void CBatchPanelDlg::OnRemove()
{
    int index = m_grid.m_nSelected;
    if (!IsListIndex(index))
        return;
    {
        const CBatchFolderChange change(m_folder.toStdString(), BatchFolderWait::kTryOnce);
        if (!FolderTaken(change))
            return;
        // Only the file listed goes: one another program wrote under its name meanwhile stays.
        FileFailure failure;
        if (std::size_t(index) < m_entries.size() &&
            !RemoveListedBatchItem(change.FolderFd(), m_entries[std::size_t(index)], failure))
            AfxMessageBox(BatchFailureMessage(kRemoveFailed, failure), MB_OK | MB_ICONERROR);
    }
    FillList(QString());
    if (index >= int(m_itemPaths.size()))
        --index;
    SelectItem(index);
}

void CBatchPanelDlg::OnRemoveAll()
{
    if (AfxMessageBox("Remove All?\nRemove all Batch Sets?\nThis cannot be undone.", MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    {
        const CBatchFolderChange change(m_folder.toStdString(), BatchFolderWait::kTryOnce);
        if (!FolderTaken(change))
            return;
        RemoveAllBatchFilesAt(change.FolderFd());
    }
    FillList(QString());
}

void CBatchPanelDlg::OnAutoRemove()
{
    auto* check = qobject_cast<CSkinButton*>(GetSkinControl(IDC_BP_AUTO_REMOVE));
    m_bAutoRemove = check && check->GetCheck() == BST_CHECKED ? 1 : 0;
    CProfile::WriteProfileInt(ProfileKeys::kBatch, ProfileKeys::kRemoveProcess, m_bAutoRemove);
}

void CBatchPanelDlg::EnableRunButtons(bool enable)
{
    for (int id : kRunButtons)
        EnableControl(id, enable);
}

void CBatchPanelDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    if (sender == &m_grid && code == SB_ENDSCROLL && m_grid.m_bDoubleClick) {
        m_grid.m_bDoubleClick = false;
        const int index = int(pos);
        if (IsListIndex(index)) {
            m_pendingItem = m_itemPaths[index];
            m_loadTries = 0;
            ShowPanel(0);
            // The panel's hiding paints before the item loads and renders.
            SetTimer(kLoadTimer, kLoadDelayMs);
        }
    }
    CSkinDialog::OnHScroll(code, pos, sender);
}

void CBatchPanelDlg::OnTimer(int id)
{
    if (id == kRefillTimer) {
        KillTimer(id);
        FillList(m_refillSelection);
        return;
    }
    if (id != kLoadTimer) {
        CSkinDialog::OnTimer(id);
        return;
    }
    // A render pumps messages: the source must not change under it, so the item waits.
    if (m_pOwner && m_pOwner->IsRendering())
        return;
    // Another program changing the folder: the timer comes again, a few times, as for a listing.
    std::string reason;
    bool busy = false;
    if (!LoadItem(m_pendingItem, true, &reason, &busy) && busy && ++m_loadTries <= kRefillTries)
        return;
    KillTimer(id);
    m_pendingItem.clear();
    m_loadTries = 0;
    if (busy)
        AfxMessageBox("Can't load the batch item\n" + reason, MB_OK | MB_ICONERROR);
}

void CBatchPanelDlg::OnProcessBatch()
{
    OnAutoRemove();
    // A render pumps messages; the run's final renders must not queue behind it.
    if (!m_pOwner || m_pOwner->IsRendering())
        return;
    CExportTypeDlg typeDialog(m_pOwner);
    typeDialog.m_nType = 0;
    typeDialog.m_pOwnerWnd = m_pOwner;
    if (m_pOwner->RunExportTypeDialog(typeDialog) != IDOK)
        return;
    const std::vector<BatchListEntry> items = m_entries;
    BatchRunOptions options;
    options.extension = CExportTypeDlg::Extension(typeDialog.m_nType);
    options.autoRemove = m_bAutoRemove != 0;
    options.removeWait = BatchFolderWait::kTryOnce;
    if (!ConfirmBatchReplace(*m_pOwner, items, options.extension))
        return;
    if (!m_pOwner->ConfirmBatchRunSources(items))
        return;

    // The buttons come back however the run ends.
    struct ButtonsOff {
        CBatchPanelDlg& panel;
        explicit ButtonsOff(CBatchPanelDlg& p) : panel(p) { panel.EnableRunButtons(false); }
        ~ButtonsOff() { panel.EnableRunButtons(true); }
    };
    BatchRunResult result;
    double elapsed = 0;
    {
        ButtonsOff off(*this);
        m_pOwner->LapTime();
        result = RunBatchInDialog(*m_pOwner, *this, items, options);
        elapsed = m_pOwner->LapTime();
    }
    FillList(QString());
    ShowPanel(0);
    // The run left the last item's settings (and maybe another set's picture) in the dialog.
    m_pOwner->OnQuick();
    m_pOwner->m_preview.ShowCaptionOnce(QString::asprintf("Batch Files were Created and Saved in %0.3lf s", elapsed));
    const std::string folder = m_folder.toStdString();
    if (result.cancelled)
        AfxMessageBox("Cancelled!\nOnly part of the Batch list was processed.\nYou can find your pictures here:\n" + folder);
    else if (result.failed > 0)
        AfxMessageBox(QString::asprintf("Finished with errors!\n%d of %d batch items failed and were kept.\n",
                                        result.failed, int(items.size()))
                          .toStdString() +
                      "You can find your pictures here:\n" + folder);
    else if (result.kept > 0)
        AfxMessageBox(QString::asprintf("Finished\n%d processed batch items were kept:\n", result.kept).toStdString() +
                      KeptReasons(result.keptReasons) + "You can find your pictures here:\n" + folder);
    else
        AfxMessageBox("Finished\nYou can find your pictures here:\n" + folder);
}
