/*
 * Collects a batch set name and a target folder, and lists the sets that a folder already holds.
 * Browse picks a folder through a save-file dialog and then refreshes the list. OK validates the
 * name and asks for confirmation before an existing set file of that name is replaced; if a check
 * fails, the dialog stays open.
 */
#include "tonemap/dialog/NewBatchSetDlg.h"

#include "platform/base/MessageBox.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "tonemap/batch/BatchFolder.h"
#include "ui/FileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

CNewBatchSetDlg::CNewBatchSetDlg(QWidget* parent) : CSkinDialog(IDD_NEW_BATCH_SET, parent)
{
    m_strName = QStringLiteral("Batch");
}

bool CNewBatchSetDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    CenterWindow();
    // The list box is subclassed before FillSetList adds items to it.
    SubclassDlgItem(IDC_NB_SETS, &m_listSets);
    WriteControls();
    FillSetList();
    if (auto* edit = qobject_cast<QLineEdit*>(GetSkinControl(IDC_NB_NAME))) {
        edit->setFocus();
        edit->selectAll();
    }
    return true;
}

void CNewBatchSetDlg::FillSetList()
{
    m_listSets.ResetContent();
    for (const std::string& name : ListBatchSets(m_strListFolder.toStdString()))
        m_listSets.AddString(QString::fromStdString(name));
}

bool CNewBatchSetDlg::OnCommand(int id)
{
    if (id == IDC_NB_BROWSE) {
        OnBrowseFolder();
        return true;
    }
    return CSkinDialog::OnCommand(id);
}

void CNewBatchSetDlg::ReadControls()
{
    m_strName = GetWindowText(GetSkinControl(IDC_NB_NAME));
    m_strFolder = GetWindowText(GetSkinControl(IDC_NB_FOLDER));
}

void CNewBatchSetDlg::WriteControls()
{
    SetControlText(IDC_NB_NAME, m_strName);
    SetControlText(IDC_NB_FOLDER, m_strFolder);
}

void CNewBatchSetDlg::OnBrowseFolder()
{
    // The edits are read first, because WriteControls below writes both members back, and a name
    // the user typed would otherwise be lost.
    ReadControls();
    const QString chosen = AskFolderFile();
    if (chosen.isEmpty())
        return;
    // Only the chosen file's folder is kept, with a separator added: "/a/b/batch" gives "/a/b/".
    // The listed folder follows it.
    m_strFolder = QString::fromStdString(WithTrailingSeparator(QFileInfo(chosen).absolutePath().toStdString()));
    m_strListFolder = m_strFolder;
    WriteControls();
    FillSetList();
}

QString CNewBatchSetDlg::AskFolderFile()
{
    CFileDialog dialog(this, QStringLiteral("Batch Folder"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Batch (*.batch)"));
    dialog.setDefaultSuffix(QStringLiteral("batch"));
    // A batch folder not made yet: start at home rather than wherever the program was started.
    dialog.setDirectory(QFileInfo(m_strFolder).isDir() ? m_strFolder : QDir::homePath());
    dialog.selectFile(QStringLiteral("batch"));
    // Picking a folder, not a file: an existing "batch" there is never replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void CNewBatchSetDlg::OnOK()
{
    ReadControls();
    if (m_strName.isEmpty()) {
        AfxMessageBox("Error!\nYou have to enter Batch Set name", MB_OK | MB_ICONERROR);
        return;
    }
    if (!IsAllowedBatchSetName(m_strName.toStdString())) {
        AfxMessageBox("Error!\nThis Batch Set name is not allowed", MB_OK | MB_ICONERROR);
        return;
    }
    // The name is appended directly to the folder, which relies on m_strFolder ending in a
    // separator.
    const std::string setFile = BatchSetFilePath(m_strFolder.toStdString() + m_strName.toStdString());
    // No is the default button, so pressing Enter keeps the existing set.
    if (QFileInfo::exists(QString::fromStdString(setFile)) &&
        AfxMessageBox("File Exists!\nBatch File already Exists. Overwrite the set?\nThis will remove all batch items "
                      "belonging to this set.",
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CSkinDialog::OnOK();
}
