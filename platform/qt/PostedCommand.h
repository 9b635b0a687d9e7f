#pragma once
// A command run later from the event loop, on behalf of a receiver (it is dropped if the
// receiver dies first). It travels as an event of its own type so that long work can hold it
// back, as it holds the user's input, until the work ends.

#include <QEvent>

#include <functional>
#include <memory>

class QObject;

class CPostedCommandEvent : public QEvent {
public:
    explicit CPostedCommandEvent(std::function<void()> command);

    static QEvent::Type EventType();
    CPostedCommandEvent* clone() const override { return new CPostedCommandEvent(*this); }
    void Run() const;

private:
    CPostedCommandEvent(const CPostedCommandEvent&) = default;

    std::shared_ptr<const std::function<void()>> m_command;
};

void PostCommand(QObject* receiver, std::function<void()> command);
