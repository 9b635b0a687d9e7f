/*
 * Sets up a borderless, modeless window whose only content is a clickable preview laid over the
 * IDC_TM_PREVIEW placeholder. Enter and Esc destroy it, and destruction schedules its deletion.
 */
#include "tonemap/dialog/PictureWnd.h"

#include "res/Resource.h"

CPictureWnd::CPictureWnd(int idTemplate) : CSkinDialog(idTemplate, nullptr)
{
    m_bFooter = false;
    m_bNoRelayout = false;
    m_bNoBorder = true;
    m_bModeless = true;
}

bool CPictureWnd::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_preview.m_bNavigator = false;
    m_preview.CreateOver(this, GetDlgItem(IDC_TM_PREVIEW));
    m_preview.m_bClickNotify = true;
    return true;
}

void CPictureWnd::OnOK()
{
    DestroyWindow();
}

void CPictureWnd::OnCancel()
{
    DestroyWindow();
}

void CPictureWnd::OnDestroy()
{
    CSkinDialog::OnDestroy();
    // Deleted later, so the object outlives the destroy handler still running on it.
    deleteLater();
}
