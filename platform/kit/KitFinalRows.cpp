/*
 * Keeps two per-thread slots: the listener, and whether reports are heard. Each scope object saves
 * its slot's old value and restores it when destroyed, so nested scopes unwind in order.
 */
#include "platform/kit/KitFinalRows.h"

#include "platform/kit/KitPixelBlock.h"

namespace {
thread_local KitFinalRowsListener* t_listener = nullptr;
thread_local bool t_heard = false;
}  // namespace

KitFinalRowsListening::KitFinalRowsListening(KitFinalRowsListener* listener) : m_previous(t_listener)
{
    t_listener = listener;
}

KitFinalRowsListening::~KitFinalRowsListening() { t_listener = m_previous; }

KitFinalRowsScope::KitFinalRowsScope(bool keptAsDecoded) : m_previous(t_heard) { t_heard = keptAsDecoded; }

KitFinalRowsScope::~KitFinalRowsScope() { t_heard = m_previous; }

void KitReportFinalRows(const KitPixelBlock& block, std::size_t finalBytes)
{
    // A report reaches the listener only when a scope has allowed hearing, a listener is set and
    // the block owns pixels.
    if (t_heard && t_listener && block.pixels)
        t_listener->RowsFinal(block.pixels.get(), block.ByteCount(), finalBytes);
}
