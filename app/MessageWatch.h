#pragma once
// Holds back what a reader would say to the user while it lives, so the caller can say it
// once, in its own words and naming the file.

#include "platform/base/MessageBox.h"

#include <string>
#include <vector>

class CMessageWatch {
public:
    CMessageWatch();
    ~CMessageWatch();
    CMessageWatch(const CMessageWatch&) = delete;
    CMessageWatch& operator=(const CMessageWatch&) = delete;

    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    MessageBoxHandler m_previous;
    std::vector<std::string> m_messages;
};
