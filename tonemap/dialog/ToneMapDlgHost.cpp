// The Tone Mapping dialog as the engine's host (progress strip, message pumping, wait cursor,
// preview repaint, messages) and as the document's client.

#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/base/MessageBox.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialog/ToneMapDocument.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

void CToneMapDlg::PumpMessages()
{
    CLongWork::PumpMessages();
}

void CToneMapDlg::BeginWaitCursor()
{
    // Calls nest: each Begin pushes one override cursor and raises the counter, and each End pops
    // one.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++m_nWaitCursor;
}

void CToneMapDlg::EndWaitCursor()
{
    // An End without a matching Begin is ignored, so no more overrides are popped than this dialog
    // pushed.
    if (m_nWaitCursor <= 0)
        return;
    --m_nWaitCursor;
    QGuiApplication::restoreOverrideCursor();
}

void CToneMapDlg::SetPreviewProgress(int percent)
{
    m_preview.SetProgress(percent);
    // Only a positive percent pumps events; 0 just sets the strip without letting queued input
    // run.
    if (percent > 0)
        PumpMessages();
}

void CToneMapDlg::RepaintPreview(bool eraseBackground)
{
    // The preview draws its own image, so m_previewImage is copied into it before each redraw.
    m_preview.m_image.CopyFrom(m_previewImage);
    m_preview.Redraw(eraseBackground);
}

void CToneMapDlg::RenderQuickPreview()
{
    OnQuick();
}

int CToneMapDlg::MessageBox(const std::string& text, unsigned type)
{
    return AfxMessageBox(text, type);
}

void CToneMapDlg::ShowOpenSavedButton(int nCmdShow)
{
    ShowControl(IDC_TM_OPEN_SAVED, nCmdShow);
}

void CToneMapDlg::SetViewBatchCaption(const QString& text)
{
    SetControlText(IDC_TM_VIEW_BATCH, text);
}

void CToneMapDlg::RefreshDocument()
{
    // Without an attached document this does nothing, and ShowHelpPage behaves the same way.
    if (m_pDocument)
        m_pDocument->RefreshWithProgress();
}

void CToneMapDlg::ShowHelpPage(const char* page)
{
    if (m_pDocument)
        m_pDocument->ShowHelpPage(QString::fromLatin1(page));
}
