#pragma once
// What the user did to held windows during long work, in order, until the work ends. Held input
// is merged the way it would have been live: wheel turns in a row add up, a drag keeps its latest
// move, and a control's newer report of its position replaces the one still waiting. What is held
// is bounded as a system queue is: past kMaxHeld events (the program's own notifications and
// commands count too) only what a user would not want lost is still taken: window closes, the
// last shortcut and the last click. Everything else past the bound is dropped and counted, so
// that the user can be told.

#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <tuple>

class QEvent;
class QObject;

struct HeldEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;  // null: the close of the window `receiver`
    bool windowWasVisible = false;
};

class CLongWorkHeldInput {
public:
    static constexpr std::size_t kMaxHeld = 10000;

    // A move with a button down: held and merged; a move without one is dropped.
    static bool IsDragMove(const QEvent& event);

    // Keeps a copy of the event (or merges it into one already held); false when it was dropped.
    bool Hold(QObject* receiver, const QEvent& event, bool windowWasVisible);
    // Closes are never dropped; a window's second close waiting is the same close.
    void HoldClose(QObject* window);

    bool IsEmpty() const { return m_slots.empty(); }
    // Events waiting, those kept past the bound included.
    std::size_t Size() const { return m_nWithinBound + m_nPastBound; }
    const HeldEvent& First() const { return m_slots.front().held; }
    HeldEvent TakeFirst();
    // Events dropped since this input began to be held.
    std::size_t Dropped() const { return m_nDropped; }

private:
    struct Slot {
        HeldEvent held;
        std::uint64_t seq = 0;
        bool alive = true;
        bool pastBound = false;
    };
    // Position reports by receiver, sender and code: a newer one replaces the one waiting.
    using ReportKey = std::tuple<const QObject*, const QObject*, int>;

    bool MergeIntoLast(QObject* receiver, const QEvent& event);
    bool HoldPastBound(QObject* receiver, const QEvent& event, bool windowWasVisible);
    std::uint64_t Push(HeldEvent held, bool pastBound);
    void Kill(std::uint64_t seq);
    Slot* Find(std::uint64_t seq);
    void DropDeadFront();

    std::deque<Slot> m_slots;  // by seq, oldest first; superseded ones stay dead until compacted
    std::uint64_t m_nNextSeq = 1;
    std::size_t m_nWithinBound = 0;
    std::size_t m_nPastBound = 0;
    std::size_t m_nDead = 0;
    std::size_t m_nDropped = 0;
    std::map<ReportKey, std::uint64_t> m_reports;
    // Past the bound: the shortcut and the click (press, its release, a double click) kept.
    std::uint64_t m_nShortcutPastBound = 0;
    std::uint64_t m_clickPastBound[3] = {};
    bool m_bPressOpen = false;  // the last press held waits for its release
};
