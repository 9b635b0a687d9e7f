/*
 * Shows the full-HDR and pseudo-HDR previews over their placeholders with two check buttons.
 * m_nChoice sets which button starts checked, and OK reads the choice back from the pseudo button.
 */
#include "create/dialog/SingleImageDlg.h"

#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"

CSingleImageDlg::CSingleImageDlg(QWidget* parent) : CSkinDialog(IDD_SINGLE_IMAGE, parent) {}

CSingleImageDlg::~CSingleImageDlg()
{
    // The previews are members: out of the window before it goes.
    m_fullPreview.setParent(nullptr);
    m_pseudoPreview.setParent(nullptr);
}

QString CSingleImageDlg::ChoiceCaption(int choice)
{
    // Any value other than PSEUDO_HDR gets the full-HDR caption.
    return choice == PSEUDO_HDR ? QStringLiteral("Pseudo HDR") : QStringLiteral("Full HDR process");
}

bool CSingleImageDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_fullPreview.CreateOver(this, GetDlgItem(IDC_SI_FULL_PREVIEW));
    m_pseudoPreview.CreateOver(this, GetDlgItem(IDC_SI_PSEUDO_PREVIEW));
    if (auto* full = qobject_cast<CSkinButton*>(GetSkinControl(IDC_SI_FULL_HDR)))
        full->SetCheck(m_nChoice == FULL_HDR ? BST_CHECKED : BST_UNCHECKED);
    if (auto* pseudo = qobject_cast<CSkinButton*>(GetSkinControl(IDC_SI_PSEUDO_HDR)))
        pseudo->SetCheck(m_nChoice == PSEUDO_HDR ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

void CSingleImageDlg::OnOK()
{
    // Only the pseudo button is read; when it is missing, m_nChoice keeps its value.
    if (auto* pseudo = qobject_cast<CSkinButton*>(GetSkinControl(IDC_SI_PSEUDO_HDR)))
        m_nChoice = pseudo->GetCheck() ? PSEUDO_HDR : FULL_HDR;
    CSkinDialog::OnOK();
}
