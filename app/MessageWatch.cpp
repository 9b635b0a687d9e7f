/*
 * Swaps in a message-box handler that records each text and answers IDOK, and puts the previous
 * handler back on destruction.
 */
#include "app/MessageWatch.h"

#include <utility>

CMessageWatch::CMessageWatch()
{
    m_previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
        m_messages.push_back(text);
        return IDOK;
    });
}

CMessageWatch::~CMessageWatch()
{
    SetMessageBoxHandler(std::move(m_previous));
}
