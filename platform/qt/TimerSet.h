#pragma once
// Win32-style timers for any window: ids, SetTimer / KillTimer, and one handler that receives
// the id. A timer repeats until killed; setting a running id restarts it.

#include <functional>
#include <map>

class QObject;
class QTimer;

class CTimerSet {
public:
    // onTimer runs for every expiry; context ends the connections when it is destroyed.
    CTimerSet(QObject* context, std::function<void(int id)> onTimer);
    ~CTimerSet();
    CTimerSet(const CTimerSet&) = delete;
    CTimerSet& operator=(const CTimerSet&) = delete;

    void SetTimer(int id, int ms);
    // Safe from inside the handler of that very timer.
    void KillTimer(int id);
    void KillAll();
    bool IsTimerRunning(int id) const;

private:
    QObject* m_context;
    std::function<void(int)> m_onTimer;
    std::map<int, QTimer*> m_timers;
};
