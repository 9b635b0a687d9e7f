#pragma once
// The windows of a Create New HDRI run: each progress window the workflow opens is a
// CTaskProgressDlg without a parent, help pages go where the caller sends them.

#include "create/core/CreateWorkflow.h"

#include <QString>

#include <functional>
#include <memory>

class CTaskProgressDlg;
class CTaskProgressHost;

class CCreateWorkflowWindows : public ICreateWorkflowHost {
public:
    explicit CCreateWorkflowWindows(std::function<void(const QString& page)> showHelpPage);
    ~CCreateWorkflowWindows() override;

    IProgressHost& OpenProgressWindow(const std::string& title) override;
    void CloseProgressWindow() override;
    void ShowHelpPage(const std::string& page) override;

private:
    std::function<void(const QString& page)> m_showHelpPage;
    std::unique_ptr<CTaskProgressDlg> m_progress;
    std::unique_ptr<CTaskProgressHost> m_progressHost;
};
