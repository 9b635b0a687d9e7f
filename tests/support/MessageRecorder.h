#pragma once
// Records the message boxes the core shows while it lives, instead of printing them.

#include <string>
#include <vector>

#include "platform/base/MessageBox.h"

class MessageRecorder {
public:
    MessageRecorder()
        : m_previous(SetMessageBoxHandler([this](const std::string& text, unsigned) {
              messages.push_back(text);
              return int(IDOK);
          }))
    {
    }
    ~MessageRecorder() { SetMessageBoxHandler(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> messages;

private:
    MessageBoxHandler m_previous;
};
