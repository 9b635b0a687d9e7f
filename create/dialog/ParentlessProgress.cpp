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
    if (m_dialog)
        m_dialog->DestroyWindow();
    m_dialog.reset();
}

IProgressHost* CParentlessProgress::Host() const { return m_host.get(); }
