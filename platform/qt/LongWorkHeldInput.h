#pragma once
// What the user did to held windows during long work, in order, until the work ends. Held input
// is merged the way it would have been live: wheel turns in a row add up, a drag keeps its latest
// move, and a control's newer report of its position replaces the one still waiting. Input is
// bounded as a system queue is: past kMaxInput events it is dropped, so a turning wheel or a
// held key cannot fill memory.

#include <QPointer>

#include <cstddef>
#include <deque>
#include <memory>

class QEvent;
class QObject;

struct HeldEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;  // null: the close of the window `receiver`
    bool windowWasVisible = false;
};

class CLongWorkHeldInput {
public:
    static constexpr std::size_t kMaxInput = 10000;

    // A move with a button down: held and merged; a move without one is dropped.
    static bool IsDragMove(const QEvent& event);

    // Keeps a copy of the event (or merges it into one already held); false when it was dropped.
    bool Hold(QObject* receiver, const QEvent& event, bool windowWasVisible);
    void HoldClose(QObject* window);

    bool IsEmpty() const { return m_events.empty(); }
    std::size_t Size() const { return m_events.size(); }
    HeldEvent TakeFirst();
    void Clear();

private:
    bool MergeIntoLast(QObject* receiver, const QEvent& event);
    void DropSupersededReport(QObject* receiver, const QEvent& event);

    std::deque<HeldEvent> m_events;
    std::size_t m_nInput = 0;
};
