/*
 * Passes the create workflow's progress requests to one parentless progress window at a time, and
 * its help requests to the function the caller supplies.
 */
#include "create/dialog/CreateWorkflowWindows.h"

CCreateWorkflowWindows::CCreateWorkflowWindows(std::function<void(const QString& page)> showHelpPage)
    : m_showHelpPage(std::move(showHelpPage))
{
}

IProgressHost& CCreateWorkflowWindows::OpenProgressWindow(const std::string& title) { return m_progress.Open(title); }

void CCreateWorkflowWindows::CloseProgressWindow() { m_progress.Close(); }

void CCreateWorkflowWindows::ShowHelpPage(const std::string& page)
{
    // An empty function drops the help request.
    if (m_showHelpPage)
        m_showHelpPage(QString::fromStdString(page));
}
