/*
 * Records input held during long work in one deque of slots ordered by a rising sequence number,
 * handed back oldest first. Hold tries to merge into the newest slot, then pushes a copy, or past
 * kMaxHeld keeps only a shortcut or a click. Superseded events are killed in place, not erased, so
 * numbers kept in m_reports and the past-bound fields still find their slots; dead slots leave
 * from the front or by compaction.
 */
#include "platform/qt/LongWorkHeldInput.h"

#include "platform/qt/HScrollEvent.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {
// Superseded events stay in place, dead, until they outnumber the living ones by this much.
constexpr std::size_t kDeadBeforeCompacting = 64;

// Adds in 64 bits and clamps, so merged wheel runs cannot overflow: INT_MAX plus 120 gives
// INT_MAX.
int SaturatedSum(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QPoint Sum(const QPoint& a, const QPoint& b) { return {SaturatedSum(a.x(), b.x()), SaturatedSum(a.y(), b.y())}; }

// Turns that differ in any of these, such as Ctrl held for one only, stay separate events.
bool SameWheelGesture(const QWheelEvent& a, const QWheelEvent& b)
{
    return a.modifiers() == b.modifiers() && a.buttons() == b.buttons() && a.phase() == b.phase() &&
           a.inverted() == b.inverted() && a.source() == b.source() && a.pointingDevice() == b.pointingDevice();
}

// Turns in a row, as one turn of their sum where the last one was made.
std::unique_ptr<QEvent> AddWheelTurns(const QWheelEvent& earlier, const QWheelEvent& later)
{
    // Deltas add and the rest comes from the later turn: angle deltas (0, 120) and (0, 120) become
    // (0, 240).
    return std::make_unique<QWheelEvent>(later.position(), later.globalPosition(),
                                         Sum(earlier.pixelDelta(), later.pixelDelta()),
                                         Sum(earlier.angleDelta(), later.angleDelta()), later.buttons(),
                                         later.modifiers(), later.phase(), later.inverted(), later.source(),
                                         later.pointingDevice());
}

bool IsPositionReport(const QEvent& event)
{
    return event.type() == CHScrollEvent::EventType() && static_cast<const CHScrollEvent&>(event).ReportsPosition();
}
}  // namespace

bool CLongWorkHeldInput::IsDragMove(const QEvent& event)
{
    return event.type() == QEvent::MouseMove && static_cast<const QMouseEvent&>(event).buttons() != Qt::NoButton;
}

bool CLongWorkHeldInput::Hold(QObject* receiver, const QEvent& event, bool windowWasVisible)
{
    // Merging comes before the bound check, so a wheel run or drag at the back keeps absorbing
    // input past the bound.
    if (MergeIntoLast(receiver, event))
        return true;
    // At the bound a position report does not replace its waiting one; HoldPastBound drops it.
    if (m_nWithinBound >= kMaxHeld)
        return HoldPastBound(receiver, event, windowWasVisible);
    std::optional<ReportKey> report;
    if (IsPositionReport(event)) {
        const auto& scroll = static_cast<const CHScrollEvent&>(event);
        report = ReportKey{receiver, scroll.Sender(), scroll.Code()};
        if (const auto waiting = m_reports.find(*report); waiting != m_reports.end())
            Kill(waiting->second);
    }
    const std::uint64_t seq = Push({receiver, std::unique_ptr<QEvent>(event.clone()), windowWasVisible}, false);
    if (report)
        m_reports[*report] = seq;
    // HoldPastBound reads this to keep a release only while its press waits.
    if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick)
        m_bPressOpen = true;
    else if (event.type() == QEvent::MouseButtonRelease)
        m_bPressOpen = false;
    return true;
}

bool CLongWorkHeldInput::HoldPastBound(QObject* receiver, const QEvent& event, bool windowWasVisible)
{
    const auto push = [&] { return Push({receiver, std::unique_ptr<QEvent>(event.clone()), windowWasVisible}, true); };
    switch (event.type()) {
    case QEvent::Shortcut:
        // Kill of 0, or of a shortcut already delivered, does nothing.
        Kill(m_nShortcutPastBound);
        m_nShortcutPastBound = push();
        return true;
    case QEvent::MouseButtonPress:
        // A newer click replaces the one kept.
        for (std::uint64_t& seq : m_clickPastBound)
            Kill(std::exchange(seq, 0));
        m_clickPastBound[0] = push();
        m_bPressOpen = true;
        return true;
    case QEvent::MouseButtonDblClick:
        Kill(m_clickPastBound[2]);
        m_clickPastBound[2] = push();
        m_bPressOpen = true;
        return true;
    case QEvent::MouseButtonRelease:
        // Only the end of a press that waits: a press without its release would leave the
        // button down as far as the window is concerned.
        if (!m_bPressOpen)
            break;
        m_clickPastBound[1] = push();
        m_bPressOpen = false;
        return true;
    default: break;
    }
    // Everything else, moves, wheel turns and keys included, is only counted.
    ++m_nDropped;
    return false;
}

void CLongWorkHeldInput::HoldClose(QObject* window)
{
    const bool waiting = std::any_of(m_slots.begin(), m_slots.end(), [window](const Slot& slot) {
        // Only a close still waiting counts; once it has been delivered, a new close is held
        // again.
        return slot.alive && !slot.held.event && slot.held.receiver == window;
    });
    if (!waiting)
        Push({window, nullptr, true}, true);
}

HeldEvent CLongWorkHeldInput::TakeFirst()
{
    // Callers check IsEmpty first; the front slot is always alive, as Kill and TakeFirst pop dead
    // slots off the front.
    Slot& first = m_slots.front();
    --(first.pastBound ? m_nPastBound : m_nWithinBound);
    HeldEvent held = std::move(first.held);
    m_slots.pop_front();
    DropDeadFront();
    return held;
}

bool CLongWorkHeldInput::MergeIntoLast(QObject* receiver, const QEvent& event)
{
    if (m_slots.empty() || !m_slots.back().alive)
        return false;
    HeldEvent& last = m_slots.back().held;
    if (last.receiver != receiver || !last.event || last.event->type() != event.type())
        return false;
    if (event.type() == QEvent::Wheel) {
        const auto& earlier = static_cast<const QWheelEvent&>(*last.event);
        const auto& later = static_cast<const QWheelEvent&>(event);
        if (!SameWheelGesture(earlier, later))
            return false;
        last.event = AddWheelTurns(earlier, later);
        return true;
    }
    if (IsDragMove(event) && IsDragMove(*last.event) &&
        static_cast<const QMouseEvent&>(*last.event).buttons() == static_cast<const QMouseEvent&>(event).buttons()) {
        last.event.reset(event.clone());
        return true;
    }
    return false;
}

std::uint64_t CLongWorkHeldInput::Push(HeldEvent held, bool pastBound)
{
    // Numbers start at 1 and are never reused, so 0 means none and a stale number matches nothing.
    const std::uint64_t seq = m_nNextSeq++;
    m_slots.push_back({std::move(held), seq, true, pastBound});
    ++(pastBound ? m_nPastBound : m_nWithinBound);
    return seq;
}

CLongWorkHeldInput::Slot* CLongWorkHeldInput::Find(std::uint64_t seq)
{
    // Binary search holds because slots are appended in rising seq, and popping or compacting
    // keeps that order.
    const auto found = std::lower_bound(m_slots.begin(), m_slots.end(), seq,
                                        [](const Slot& slot, std::uint64_t wanted) { return slot.seq < wanted; });
    return found != m_slots.end() && found->seq == seq ? &*found : nullptr;
}

void CLongWorkHeldInput::Kill(std::uint64_t seq)
{
    Slot* slot = seq ? Find(seq) : nullptr;
    if (!slot || !slot->alive)
        return;
    slot->alive = false;
    slot->held = {};
    --(slot->pastBound ? m_nPastBound : m_nWithinBound);
    ++m_nDead;
    DropDeadFront();
    // Compacts once more than 64 slots are dead and they outnumber the living: with 100 waiting,
    // the 101st dead slot erases all dead ones.
    if (m_nDead > kDeadBeforeCompacting && m_nDead > Size()) {
        std::erase_if(m_slots, [](const Slot& s) { return !s.alive; });
        m_nDead = 0;
    }
}

void CLongWorkHeldInput::DropDeadFront()
{
    while (!m_slots.empty() && !m_slots.front().alive) {
        m_slots.pop_front();
        --m_nDead;
    }
}
