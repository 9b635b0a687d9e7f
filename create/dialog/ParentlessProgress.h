#pragma once
// One progress window at a time without a parent, opened and closed on demand by the create
// workflow and the alignment engine; window-free code reports through its host.

#include <memory>
#include <string>

class CTaskProgressDlg;
class CTaskProgressHost;
class IProgressHost;

class CParentlessProgress {
public:
    CParentlessProgress();
    ~CParentlessProgress();

    // Closes the window open before, if any.
    IProgressHost& Open(const std::string& title);
    void Close();
    // Null while no window is open.
    IProgressHost* Host() const;

private:
    std::unique_ptr<CTaskProgressDlg> m_dialog;
    std::unique_ptr<CTaskProgressHost> m_host;
};
