/*
 * Meters work units against a budget that grows with picture size, and stops work once the budget
 * is exceeded or the read is cancelled. One meter is shared per thread through a thread-local
 * pointer. The outermost CWorkMeterScope creates the meter and clears the pointer on exit, while
 * nested scopes reuse it. Charge also reports progress in thousandths of the expected units.
 */
#include "platform/base/WorkMeter.h"

#include "platform/base/ReadCancel.h"

#include <algorithm>
#include <utility>

namespace {
thread_local CWorkMeter* t_current = nullptr;
}

// A default meter watches the current read's cancel object.
CWorkMeter::CWorkMeter() : CWorkMeter(CurrentReadCancel()) {}

CWorkMeter::CWorkMeter(std::shared_ptr<CReadCancel> cancel) : m_cancel(std::move(cancel)) {}

void CWorkMeter::AllowPicture(std::size_t pixels)
{
    // At most 2^29 pixels reach a reader; saturate rather than wrap for anything larger.
    const std::uint64_t perPixel = pixels > (UINT64_MAX - kFixedAllowance) / kUnitsPerPixel
                                       ? UINT64_MAX - kFixedAllowance
                                       : std::uint64_t(pixels) * kUnitsPerPixel;
    // The budget only rises: the loop keeps the largest allowance and retries when another thread
    // changed it meanwhile.
    const std::uint64_t budget = kFixedAllowance + perPixel;
    std::uint64_t current = m_budget.load(std::memory_order_relaxed);
    while (current < budget && !m_budget.compare_exchange_weak(current, budget, std::memory_order_relaxed)) {
    }
}

void CWorkMeter::ExpectWork(std::uint64_t units)
{
    m_expected.store(units, std::memory_order_relaxed);
}

bool CWorkMeter::Charge(std::uint64_t units)
{
    if (Stopped())
        return false;
    if (m_cancel && m_cancel->Cancelled()) {
        m_stop.store(int(WorkStop::kCancelled), std::memory_order_relaxed);
        return false;
    }
    const std::uint64_t before = m_spent.fetch_add(units, std::memory_order_relaxed);
    // A wrapped sum counts as UINT64_MAX, so an overflowing charge always exceeds the budget.
    const std::uint64_t after = before + units < before ? UINT64_MAX : before + units;
    if (after > Budget()) {
        int none = int(WorkStop::kNone);
        // Over-budget is stored only when no stop reason is set yet, so an earlier cancel is kept.
        m_stop.compare_exchange_strong(none, int(WorkStop::kOverBudget), std::memory_order_relaxed);
        return false;
    }
    if (const std::uint64_t expected = m_expected.load(std::memory_order_relaxed); m_cancel && expected > 0)
        m_cancel->ReportProgress(int(std::min<std::uint64_t>(1000, after / std::max<std::uint64_t>(1, expected / 1000))));
    return true;
}

CWorkMeterScope::CWorkMeterScope() : m_meter(t_current)
{
    if (!m_meter) {
        m_own = std::make_unique<CWorkMeter>();
        m_meter = m_own.get();
        t_current = m_meter;
    }
}

CWorkMeterScope::~CWorkMeterScope()
{
    // Only the scope that created the meter clears the pointer, so inner scopes leave the outer
    // meter in place.
    if (m_own)
        t_current = nullptr;
}

CWorkMeter* CurrentWorkMeter()
{
    return t_current;
}
