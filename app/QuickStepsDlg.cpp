/*
 * Routes the pane's three buttons to the document or the application, and attaches the two step
 * captions to their template controls once the dialog exists. SetDocument may be called before or
 * after the window is created.
 */
#include "app/QuickStepsDlg.h"

#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "res/Resource.h"

CQuickStepsDlg::CQuickStepsDlg(QWidget* parent) : CSkinDialog(IDD_QUICK_STEPS, parent) {}

void CQuickStepsDlg::SetDocument(CTonalithDoc* document)
{
    m_pDocument = document;
    // The captions are attached to controls only in OnInitDialog, so they are repainted only once
    // the window exists.
    if (IsWindowCreated()) {
        m_captionStep1.update();
        m_captionStep2.update();
    }
}

bool CQuickStepsDlg::OnInitDialog()
{
    // The base setup runs first so the template's controls exist before they are subclassed.
    CSkinDialog::OnInitDialog();
    SubclassDlgItem(IDC_QS_STEP1, &m_captionStep1);
    SubclassDlgItem(IDC_QS_STEP2, &m_captionStep2);
    return true;
}

bool CQuickStepsDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_QS_CREATE_HDR: OnCreateHdr(); return true;
    case IDC_QS_TONEMAP_HDR: OnToneMapHdr(); return true;
    case IDC_QS_OPEN_HDR: OnOpenHdr(); return true;
    default: return CSkinDialog::OnCommand(id);
    }
}

void CQuickStepsDlg::OnCreateHdr()
{
    CTonalithDoc* document = m_pDocument;
    // Creating an HDR falls back to the application's document when none was handed in; tone
    // mapping does not.
    if (!document)
        if (CTonalithApp* app = CTonalithApp::Instance())
            document = app->GetDocument();
    if (document)
        document->OnCommand(ID_CREATE_NEW_HDRI);
}

void CQuickStepsDlg::OnToneMapHdr()
{
    if (m_pDocument)
        m_pDocument->OnCommand(ID_TONEMAP_HDR);
}

void CQuickStepsDlg::OnOpenHdr()
{
    if (CTonalithApp* app = CTonalithApp::Instance())
        app->OnFileOpenHdr();
}
