#pragma once
// How a long window-free operation (merge, alignment, rendering) reaches the screen: status
// text, progress, message pumping, a cancel test and the wait cursor. The progress window
// and the dialogs implement it; tests and hidden engines use NullProgressHost or a fake.

#include <string>

class IProgressHost {
public:
    virtual ~IProgressHost() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetRange(int low, int high) = 0;
    // Moves the bar and pumps pending messages.
    virtual void SetPos(int position) = 0;
    // True once the user asked to cancel; pumps pending messages.
    virtual bool CheckCancel() = 0;
    virtual void PumpMessages() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// Every progress call does nothing; Host is IProgressHost or an interface derived from it.
template <class Host>
class NullProgress : public Host {
public:
    void SetStatus(const std::string&) override {}
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool CheckCancel() override { return false; }
    void PumpMessages() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

class NullProgressHost : public NullProgress<IProgressHost> {};

// Shows the wait cursor for the lifetime of the object.
class CWaitCursorScope {
public:
    explicit CWaitCursorScope(IProgressHost& host) : m_host(host) { m_host.BeginWaitCursor(); }
    ~CWaitCursorScope() { m_host.EndWaitCursor(); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    IProgressHost& m_host;
};
