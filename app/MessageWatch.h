#pragma once
// Notes whether anything was said to the user while it lives, so a caller can add its own
// message only when a reader failed silently. Messages still reach the installed handler.

#include "platform/base/MessageBox.h"

class CMessageWatch {
public:
    CMessageWatch();
    ~CMessageWatch();
    CMessageWatch(const CMessageWatch&) = delete;
    CMessageWatch& operator=(const CMessageWatch&) = delete;

    bool AnythingShown() const { return m_bShown; }

private:
    MessageBoxHandler m_previous;
    bool m_bShown = false;
};
