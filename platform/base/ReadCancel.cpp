/*
 * Each thread keeps one installed request; a scope swaps its own in and restores the one it
 * displaced when destroyed.
 */
#include "platform/base/ReadCancel.h"

#include <utility>

namespace {
thread_local std::shared_ptr<CReadCancel> t_current;
}

CReadCancelScope::CReadCancelScope(std::shared_ptr<CReadCancel> cancel)
    : m_outer(std::exchange(t_current, std::move(cancel)))
{
}

CReadCancelScope::~CReadCancelScope()
{
    t_current = std::move(m_outer);
}

std::shared_ptr<CReadCancel> CurrentReadCancel()
{
    return t_current;
}
