/*
 * Keeps one repeating QTimer per id in a map, created on the first SetTimer for that id and reused
 * after that. Each timeout calls the shared handler with its id through a connection tied to the
 * context object. Killing a timer stops it, schedules its deletion and drops its id, so a later
 * SetTimer builds a new one.
 */
#include "platform/qt/TimerSet.h"

#include <QTimer>

CTimerSet::CTimerSet(QObject* context, std::function<void(int id)> onTimer)
    : m_context(context), m_onTimer(std::move(onTimer))
{
}

CTimerSet::~CTimerSet() { KillAll(); }

void CTimerSet::SetTimer(int id, int ms)
{
    // operator[] inserts a null slot for a new id, and the next lines fill it.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer();
        QObject::connect(timer, &QTimer::timeout, m_context, [this, id]() { m_onTimer(id); });
    }
    timer->start(ms);
}

void CTimerSet::KillTimer(int id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // The timer may be the one whose timeout is running right now.
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

void CTimerSet::KillAll()
{
    for (auto& [id, timer] : m_timers) {
        timer->stop();
        timer->deleteLater();
    }
    m_timers.clear();
}

bool CTimerSet::IsTimerRunning(int id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}
