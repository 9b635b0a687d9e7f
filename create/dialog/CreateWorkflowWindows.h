#pragma once
// The windows of a Create New HDRI run: each progress window the workflow opens is a
// CTaskProgressDlg without a parent, help pages go where the caller sends them.

#include "create/core/CreateWorkflow.h"
#include "create/dialog/ParentlessProgress.h"

#include <QString>

#include <functional>

class CCreateWorkflowWindows : public ICreateWorkflowHost {
public:
    explicit CCreateWorkflowWindows(std::function<void(const QString& page)> showHelpPage);

    IProgressHost& OpenProgressWindow(const std::string& title) override;
    void CloseProgressWindow() override;
    void ShowHelpPage(const std::string& page) override;

private:
    std::function<void(const QString& page)> m_showHelpPage;
    CParentlessProgress m_progress;
};
