/*
 * Asks for the name of a new colour-match profile while showing its reference thumbnail. The name
 * is preselected for replacement, and it is read back only on OK.
 */
#include "tonemap/dialog/MatchPresetDlg.h"

#include "res/Resource.h"

#include <QLineEdit>

CMatchPresetDlg::CMatchPresetDlg(QWidget* parent) : CSkinDialog(IDD_MATCH_PRESET, parent) {}

bool CMatchPresetDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_preview.m_bNavigator = false;
    m_preview.CreateOver(this, GetDlgItem(IDC_MP_PREVIEW));
    m_preview.m_image.CopyFrom(m_thumb);
    m_preview.Redraw(true);
    SetControlText(IDC_MP_NAME, m_strName);
    if (auto* edit = qobject_cast<QLineEdit*>(GetSkinControl(IDC_MP_NAME))) {
        edit->setFocus();
        edit->selectAll();
    }
    return true;
}

void CMatchPresetDlg::OnOK()
{
    // On Cancel m_strName keeps the caller's value.
    if (auto* edit = qobject_cast<QLineEdit*>(GetSkinControl(IDC_MP_NAME)))
        m_strName = edit->text();
    CSkinDialog::OnOK();
}
