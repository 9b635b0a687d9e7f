#include "platform/qt/LongWorkHeldInput.h"

#include "platform/qt/HScrollEvent.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace {
bool IsInput(QEvent::Type type)
{
    return type < QEvent::User;
}

int SaturatedSum(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QPoint Sum(const QPoint& a, const QPoint& b) { return {SaturatedSum(a.x(), b.x()), SaturatedSum(a.y(), b.y())}; }

bool SameWheelGesture(const QWheelEvent& a, const QWheelEvent& b)
{
    return a.modifiers() == b.modifiers() && a.buttons() == b.buttons() && a.phase() == b.phase() &&
           a.inverted() == b.inverted() && a.source() == b.source() && a.pointingDevice() == b.pointingDevice();
}

// Turns in a row, as one turn of their sum where the last one was made.
std::unique_ptr<QEvent> AddWheelTurns(const QWheelEvent& earlier, const QWheelEvent& later)
{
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
    if (MergeIntoLast(receiver, event))
        return true;
    const bool input = IsInput(event.type());
    if (input && m_nInput >= kMaxInput)
        return false;
    if (IsPositionReport(event))
        DropSupersededReport(receiver, event);
    m_events.push_back({receiver, std::unique_ptr<QEvent>(event.clone()), windowWasVisible});
    m_nInput += input ? 1 : 0;
    return true;
}

void CLongWorkHeldInput::HoldClose(QObject* window) { m_events.push_back({window, nullptr, true}); }

HeldEvent CLongWorkHeldInput::TakeFirst()
{
    HeldEvent first = std::move(m_events.front());
    m_events.pop_front();
    if (first.event && IsInput(first.event->type()))
        --m_nInput;
    return first;
}

void CLongWorkHeldInput::Clear()
{
    m_events.clear();
    m_nInput = 0;
}

bool CLongWorkHeldInput::MergeIntoLast(QObject* receiver, const QEvent& event)
{
    if (m_events.empty())
        return false;
    HeldEvent& last = m_events.back();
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

void CLongWorkHeldInput::DropSupersededReport(QObject* receiver, const QEvent& event)
{
    const auto& report = static_cast<const CHScrollEvent&>(event);
    std::erase_if(m_events, [&](const HeldEvent& held) {
        if (held.receiver != receiver || !held.event || !IsPositionReport(*held.event))
            return false;
        const auto& older = static_cast<const CHScrollEvent&>(*held.event);
        return older.Sender() == report.Sender() && older.Code() == report.Code();
    });
}
