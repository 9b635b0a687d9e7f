/*
 * Each command rides in its own event to a fresh carrier object parented to the receiver, which
 * runs it once and then deletes itself.
 */
#include "platform/qt/PostedCommand.h"

#include <QCoreApplication>
#include <QObject>

namespace {
// Runs the commands posted to it once each; a child of the receiver, so it dies with it.
class CCommandCarrier : public QObject {
public:
    // Deleting the receiver deletes the carrier, and Qt discards events posted to a deleted
    // object, so the command is dropped.
    explicit CCommandCarrier(QObject* receiver) : QObject(receiver) {}

    bool event(QEvent* event) override
    {
        if (event->type() != CPostedCommandEvent::EventType())
            return QObject::event(event);
        static_cast<const CPostedCommandEvent*>(event)->Run();
        deleteLater();
        return true;
    }
};
}  // namespace

// Copies made by clone share one command through the shared pointer rather than copying it.
CPostedCommandEvent::CPostedCommandEvent(std::function<void()> command)
    : QEvent(EventType()), m_command(std::make_shared<const std::function<void()>>(std::move(command)))
{
}

QEvent::Type CPostedCommandEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void CPostedCommandEvent::Run() const
{
    if (*m_command)
        (*m_command)();
}

void PostCommand(QObject* receiver, std::function<void()> command)
{
    if (!receiver)
        return;
    QCoreApplication::postEvent(new CCommandCarrier(receiver), new CPostedCommandEvent(std::move(command)));
}
