#include "create/dialog/CreateWorkflowWindows.h"

#include "ui/TaskProgressDlg.h"
#include "ui/TaskProgressHost.h"

#include <QApplication>

CCreateWorkflowWindows::CCreateWorkflowWindows(std::function<void(const QString& page)> showHelpPage)
    : m_showHelpPage(std::move(showHelpPage))
{
}

CCreateWorkflowWindows::~CCreateWorkflowWindows() { CloseProgressWindow(); }

void CCreateWorkflowWindows::OpenProgressWindow(const std::string& title)
{
    CloseProgressWindow();
    m_progress = std::make_unique<CTaskProgressDlg>(QString::fromStdString(title));
    m_progress->Create(nullptr);
    m_progressHost = std::make_unique<CTaskProgressHost>(*m_progress);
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

IProgressHost& CCreateWorkflowWindows::Current()
{
    return m_progressHost ? static_cast<IProgressHost&>(*m_progressHost) : m_noWindow;
}

void CCreateWorkflowWindows::SetStatus(const std::string& text) { Current().SetStatus(text); }
void CCreateWorkflowWindows::SetRange(int low, int high) { Current().SetRange(low, high); }
void CCreateWorkflowWindows::SetPos(int position) { Current().SetPos(position); }
bool CCreateWorkflowWindows::CheckCancel() { return Current().CheckCancel(); }

void CCreateWorkflowWindows::PumpMessages() { Current().PumpMessages(); }

void CCreateWorkflowWindows::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void CCreateWorkflowWindows::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
