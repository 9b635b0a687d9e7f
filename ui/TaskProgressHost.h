/*
 * Adapts CTaskProgressDlg to IProgressHost, so code without windows can report status, range and
 * position and can poll for Cancel. It holds only a reference, so the dialog must outlive it.
 */
#pragma once
// Lets window-free operations report through a progress window.

#include "platform/base/ProgressHost.h"

class CTaskProgressDlg;

class CTaskProgressHost : public IProgressHost {
public:
    explicit CTaskProgressHost(CTaskProgressDlg& dialog) : m_dialog(dialog) {}

    void SetStatus(const std::string& text) override;
    void SetRange(int low, int high) override;
    void SetPos(int position) override;
    bool CheckCancel() override;
    void PumpMessages() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    CTaskProgressDlg& m_dialog;
};
