/*
 * Maps the export dialog's four radio buttons to a type index and back. OnInitDialog checks the
 * button whose position in kTypeIds equals m_nType, and OnOK reads the checked one back into
 * m_nType. Extension turns the index into a file extension by the same order.
 */
#include "tonemap/dialog/ExportTypeDlg.h"

#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"

namespace {
// Position i in both arrays is type i, so the two must keep the same length and order.
constexpr int kTypeIds[] = {IDC_ET_JPG, IDC_ET_PNG, IDC_ET_BMP, IDC_ET_PSD};
constexpr const char* kExtensions[] = {"jpg", "png", "bmp", "psd"};
}  // namespace

CExportTypeDlg::CExportTypeDlg(QWidget* parent) : CSkinDialog(IDD_EXPORT_TYPE, parent) {}

const char* CExportTypeDlg::Extension(int type)
{
    return type >= 0 && type < int(std::size(kExtensions)) ? kExtensions[type] : kExtensions[0];
}

bool CExportTypeDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SubclassDlgItem(IDC_ET_CAPTION, &m_caption);
    // With m_nType at -1, no button starts checked.
    for (int i = 0; i < int(std::size(kTypeIds)); ++i)
        if (auto* radio = qobject_cast<CSkinButton*>(GetSkinControl(kTypeIds[i])))
            radio->SetCheck(i == m_nType ? BST_CHECKED : BST_UNCHECKED);
    if (m_pOwnerWnd)
        CenterWindow(m_pOwnerWnd);
    return true;
}

void CExportTypeDlg::OnOK()
{
    // If no button is checked, m_nType keeps the value it had.
    for (int i = 0; i < int(std::size(kTypeIds)); ++i)
        if (auto* radio = qobject_cast<CSkinButton*>(GetSkinControl(kTypeIds[i])); radio && radio->GetCheck() == BST_CHECKED)
            m_nType = i;
    CSkinDialog::OnOK();
}
