#include "app/MessageWatch.h"

#include <utility>

CMessageWatch::CMessageWatch()
{
    m_previous = SetMessageBoxHandler([this](const std::string& text, unsigned type) {
        m_bShown = true;
        // Without a handler the text goes where AfxMessageBox would have sent it.
        MessageBoxHandler previous = SetMessageBoxHandler(std::move(m_previous));
        const int result = AfxMessageBox(text, type);
        m_previous = SetMessageBoxHandler(std::move(previous));
        return result;
    });
}

CMessageWatch::~CMessageWatch()
{
    SetMessageBoxHandler(std::move(m_previous));
}
