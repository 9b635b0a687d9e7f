#include "platform/qt/LongWork.h"

#include "platform/base/VectorRegisters.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/LongWorkHeldInput.h"
#include "platform/qt/PostedCommand.h"

#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
bool IsWaitingInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease: return true;
    default: return false;
    }
}

// Input whose moment has passed once the work ends.
bool IsDroppedInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
    }
}

bool IsDrag(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

bool IsProgramEvent(QEvent::Type type)
{
    return type == CHScrollEvent::EventType() || type == CPostedCommandEvent::EventType();
}

// The window an object belongs to, through its parents; null for an object outside windows.
QWidget* WindowOf(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<const QWidget*>(o)->window();
    return nullptr;
}

bool IsTimerObject(const QObject& object)
{
    return object.isWidgetType() || qobject_cast<const QTimer*>(&object);
}

class CLongWorkFilter : public QObject {
public:
    static CLongWorkFilter& Instance()
    {
        // Owned by the application, made again for a new one (tests make several).
        static QPointer<CLongWorkFilter> filter;
        if (!filter)
            filter = new CLongWorkFilter(QCoreApplication::instance());
        return *filter;
    }

    // The work's token, for its End.
    int Begin(QWidget* ownWindow)
    {
        if (m_depth++ == 0) {
            m_heldWindows.clear();
            for (QWidget* window : QApplication::topLevelWidgets())
                m_heldWindows.emplace_back(window);
            Install();
        }
        m_ownWindows.push_back({++m_nLastToken, ownWindow});
        return m_nLastToken;
    }

    // Works may end in another order than they began; each gives back its own window.
    void End(int token)
    {
        std::erase_if(m_ownWindows, [token](const OwnWindow& own) { return own.token == token; });
        if (--m_depth > 0 || m_bDelivering)
            return;
        if (m_held.IsEmpty()) {
            Uninstall();
            return;
        }
        // Delivered from the event loop, not from inside the code that ended the work.
        if (!m_bDeliveryPosted) {
            m_bDeliveryPosted = true;
            QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
        }
    }

    bool IsActive() const { return m_depth > 0; }

    std::function<void(int)> m_pumpHook;
    int m_pumpCount = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A native window hands its events on to its widgets; they are held there, where it
        // is known whether the window was closed meanwhile.
        if (watched == this || watched->isWindowType())
            return false;
        const QEvent::Type type = event->type();
        const bool holding = m_depth > 0;  // otherwise what was held is being delivered
        // An event delivered now, and what its handler sends on, go through.
        if (!holding && m_nInsideDelivery > 0)
            return false;
        if (type == QEvent::Timer)
            return holding && IsHeldTimer(*watched);
        // The program closing its own window (a dialog ending) goes through; the user's close,
        // which comes from the window manager, waits.
        if (type == QEvent::Close && !event->spontaneous())
            return false;
        const bool input = IsWaitingInput(type) || IsDroppedInput(type);
        if (!input && !IsProgramEvent(type) && !IsDrag(type) && type != QEvent::Close &&
            type != QEvent::ShortcutOverride)
            return false;
        if (!IsHeld(*watched) || (!holding && !input && type != QEvent::Close && type != QEvent::ShortcutOverride))
            return false;
        // A disabled window takes no input, now as later.
        if (input && watched->isWidgetType() && !static_cast<QWidget*>(watched)->isEnabled())
            return false;
        if (IsWaitingInput(type) || IsProgramEvent(type) || CLongWorkHeldInput::IsDragMove(*event)) {
            Hold(watched, *event);  // past the bound, dropped
            return true;
        }
        if (IsDroppedInput(type))
            return holding;
        if (IsDrag(type)) {
            static_cast<QDropEvent*>(event)->ignore();
            return true;
        }
        if (type == QEvent::Close) {
            if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
                return false;
            event->ignore();
            m_held.HoldClose(watched);
            return true;
        }
        // ShortcutOverride: not taken here, so that a shortcut becomes a Shortcut event, which waits.
        event->ignore();
        return true;
    }

private:
    using QObject::QObject;

    void Install()
    {
        if (!m_bInstalled)
            QCoreApplication::instance()->installEventFilter(this);
        m_bInstalled = true;
    }

    void Uninstall()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        m_bInstalled = false;
        m_heldWindows.clear();
    }

    void Hold(QObject* watched, const QEvent& event)
    {
        const QWidget* window = WindowOf(watched);
        m_held.Hold(watched, event, window && window->isVisible());
    }

    // Timers of the held windows; one not taken fires again later.
    bool IsHeldTimer(const QObject& object) const
    {
        return IsTimerObject(object) && WindowOf(&object) && IsHeld(object);
    }

    // Objects outside every window (the program's posted commands) wait too.
    bool IsHeld(const QObject& object) const
    {
        const QWidget* window = WindowOf(&object);
        if (!window)
            return true;
        if (std::any_of(m_ownWindows.begin(), m_ownWindows.end(),
                        [window](const OwnWindow& own) { return own.window == window; }))
            return false;
        return std::any_of(m_heldWindows.begin(), m_heldWindows.end(),
                           [window](const QPointer<QWidget>& w) { return w == window; });
    }

    // In order, one at a time: input arriving meanwhile queues behind, so a press held during
    // the work and released after it still clicks. Work that an event starts holds the rest.
    void Deliver()
    {
        m_bDeliveryPosted = false;
        m_bDelivering = true;
        while (!m_held.IsEmpty() && m_depth == 0) {
            const HeldEvent held = m_held.TakeFirst();
            ++m_nInsideDelivery;
            DeliverOne(held);
            --m_nInsideDelivery;
        }
        m_bDelivering = false;
        if (m_depth == 0 && m_held.IsEmpty())
            Uninstall();
    }

    static void DeliverOne(const HeldEvent& held)
    {
        if (!held.receiver)
            return;
        if (IsClosedSince(held))
            return;
        if (!held.event) {
            if (!IsBlockedByModal(*held.receiver))
                static_cast<QWidget*>(held.receiver.data())->close();
            return;
        }
        if (!IsProgramEvent(held.event->type()) && IsBlockedByModal(*held.receiver))
            return;
        QCoreApplication::sendEvent(held.receiver, held.event.get());
    }

    // Input goes where the user could have sent it now: not past a modal window.
    static bool IsBlockedByModal(const QObject& receiver)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        const QWidget* window = WindowOf(&receiver);
        if (!modal || !window)
            return false;
        for (const QWidget* w = window; w; w = w->parentWidget())
            if (w == modal)
                return false;
        return true;
    }

    static bool IsClosedSince(const HeldEvent& held)
    {
        const QWidget* window = WindowOf(held.receiver);
        return held.windowWasVisible && window && !window->isVisible();
    }

    struct OwnWindow {
        int token;
        QPointer<QWidget> window;
    };

    int m_depth = 0;
    int m_nLastToken = 0;
    int m_nInsideDelivery = 0;
    bool m_bInstalled = false;
    bool m_bDelivering = false;
    bool m_bDeliveryPosted = false;
    std::vector<QPointer<QWidget>> m_heldWindows;
    std::vector<OwnWindow> m_ownWindows;
    CLongWorkHeldInput m_held;
};
}  // namespace

CLongWork::CLongWork(QWidget* ownWindow) : m_nToken(CLongWorkFilter::Instance().Begin(ownWindow))
{
    ClearUpperVectorRegisters();
}

CLongWork::~CLongWork() { CLongWorkFilter::Instance().End(m_nToken); }

bool CLongWork::IsActive() { return CLongWorkFilter::Instance().IsActive(); }

void CLongWork::PumpMessages()
{
    CLongWorkFilter& filter = CLongWorkFilter::Instance();
    if (!filter.IsActive())
        return;
    if (filter.m_pumpHook)
        filter.m_pumpHook(++filter.m_pumpCount);
    // Every event posted so far, also where the event loop would leave some for its next turn
    // (inside a posted event's handler): what waits is held now, merged with what came before.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Painting leaves the wide registers' upper halves in use; the work's own code would pay.
    ClearUpperVectorRegisters();
}

void CLongWork::SetPumpHookForTests(std::function<void(int pump)> hook)
{
    CLongWorkFilter& filter = CLongWorkFilter::Instance();
    filter.m_pumpHook = std::move(hook);
    filter.m_pumpCount = 0;
}
