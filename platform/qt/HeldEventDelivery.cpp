#include "platform/qt/HeldEventDelivery.h"

#include "platform/qt/HScrollEvent.h"
#include "platform/qt/LongWorkHeldInput.h"
#include "platform/qt/PostedCommand.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {
// Sends a held mouse event through its window, as the window system does: Qt then records
// the pressed widget as for a live press, so the real release after the work ends the click.
bool SendThroughWindow(QWidget& receiver, const QMouseEvent& held)
{
    QWidget* top = receiver.window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (!handle)
        return false;
    const QPointF inWindow = receiver.mapTo(top, held.position());
    QMouseEvent event(held.type(), inWindow, inWindow, held.globalPosition(), held.button(), held.buttons(),
                      held.modifiers(), held.pointingDevice());
    event.setTimestamp(held.timestamp());
    QCoreApplication::sendEvent(handle, &event);
    return true;
}

// The widget that a key to receiver would reach live when a popup menu or a modal window
// other than receiver's own is up; null when it goes to receiver.
QWidget* KeyTaker(const QObject& receiver)
{
    QWidget* window = QApplication::activePopupWidget();
    if (!window)
        window = BlockingModal(receiver);
    if (!window)
        return nullptr;
    if (QWidget* focus = window->focusWidget())
        return focus;
    return window;
}

bool IsClosedSince(const HeldEvent& held)
{
    const QWidget* window = WindowOf(held.receiver);
    return held.windowWasVisible && window && !window->isVisible();
}
}  // namespace

bool IsKey(QEvent::Type type) { return type == QEvent::KeyPress || type == QEvent::KeyRelease; }

bool IsProgramEvent(QEvent::Type type)
{
    return type == CHScrollEvent::EventType() || type == CPostedCommandEvent::EventType();
}

QWidget* WindowOf(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o)->window();
    return nullptr;
}

QWidget* BlockingModal(const QObject& receiver)
{
    QWidget* modal = QApplication::activeModalWidget();
    const QWidget* window = WindowOf(&receiver);
    if (!modal || !window)
        return nullptr;
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == modal)
            return nullptr;
    return modal;
}

void DeliverHeldEvent(const HeldEvent& held)
{
    if (!held.receiver || IsClosedSince(held))
        return;
    if (!held.event) {
        static_cast<QWidget*>(held.receiver.data())->close();
        return;
    }
    QObject* receiver = held.receiver;
    const QEvent::Type type = held.event->type();
    if (!IsProgramEvent(type)) {
        // Keys go where they would have gone live: into the window that held input opened.
        if (QWidget* taker = KeyTaker(*receiver); taker && IsKey(type))
            receiver = taker;
        else if (BlockingModal(*receiver))
            return;  // input the user could not have sent past a modal window
    }
    const auto* mouse = dynamic_cast<const QMouseEvent*>(held.event.get());
    if (mouse && receiver->isWidgetType() && SendThroughWindow(*static_cast<QWidget*>(receiver), *mouse))
        return;
    QCoreApplication::sendEvent(receiver, held.event.get());
}
