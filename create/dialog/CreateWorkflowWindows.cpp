#include "create/dialog/CreateWorkflowWindows.h"

#include "ui/TaskProgressDlg.h"
#include "ui/TaskProgressHost.h"

CCreateWorkflowWindows::CCreateWorkflowWindows(std::function<void(const QString& page)> showHelpPage)
    : m_showHelpPage(std::move(showHelpPage))
{
}

CCreateWorkflowWindows::~CCreateWorkflowWindows() { CloseProgressWindow(); }

IProgressHost& CCreateWorkflowWindows::OpenProgressWindow(const std::string& title)
{
    CloseProgressWindow();
    m_progress = std::make_unique<CTaskProgressDlg>(QString::fromStdString(title));
    m_progress->Create(nullptr);
    m_progressHost = std::make_unique<CTaskProgressHost>(*m_progress);
    return *m_progressHost;
}

void CCreateWorkflowWindows::CloseProgressWindow()
{
    m_progressHost.reset();
    if (m_progress)
        m_progress->DestroyWindow();
    m_progress.reset();
}

void CCreateWorkflowWindows::ShowHelpPage(const std::string& page)
{
    if (m_showHelpPage)
        m_showHelpPage(QString::fromStdString(page));
}
