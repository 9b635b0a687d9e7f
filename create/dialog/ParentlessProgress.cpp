#include "create/dialog/ParentlessProgress.h"

#include "ui/TaskProgressDlg.h"
#include "ui/TaskProgressHost.h"

CParentlessProgress::CParentlessProgress() = default;

CParentlessProgress::~CParentlessProgress() { Close(); }

IProgressHost& CParentlessProgress::Open(const std::string& title)
{
    Close();
    m_dialog = std::make_unique<CTaskProgressDlg>(QString::fromStdString(title));
    m_dialog->Create(nullptr);
    m_host = std::make_unique<CTaskProgressHost>(*m_dialog);
    return *m_host;
}

void CParentlessProgress::Close()
{
    m_host.reset();
    // The last position and status ("Mapping for Display...") are set after the last pump:
    // paint them, or the window shows an older state while the caller works on.
    if (m_dialog && m_dialog->isVisible())
        m_dialog->repaint();
    if (m_dialog)
        m_dialog->DestroyWindow();
    m_dialog.reset();
}

IProgressHost* CParentlessProgress::Host() const { return m_host.get(); }
