#include "platform/qt/LongWork.h"

#include "platform/base/VectorRegisters.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/LongWorkHeldInput.h"
#include "platform/qt/PostedCommand.h"

#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// What one outermost work (or works in a row with no event loop between) held, from the
// windows open when it began; delivered when it ends, apart from any delivery under way.
struct HoldingWork {
    std::vector<QPointer<QWidget>> windows;
    CLongWorkHeldInput held;
    bool delivering = false;
    bool deliveryPosted = false;
};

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
            // Input still waiting for its turn waits for this work too; a delivery under way
            // goes on once this work has given back what it held.
            if (m_holding.empty() || m_holding.back()->delivering)
                m_holding.push_back(std::make_unique<HoldingWork>());
            HoldingWork& work = *m_holding.back();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (std::find(work.windows.begin(), work.windows.end(), window) == work.windows.end())
                    work.windows.emplace_back(window);
            Install();
        }
        m_ownWindows.push_back({++m_nLastToken, ownWindow});
        return m_nLastToken;
    }

    // Works may end in another order than they began; each gives back its own window.
    void End(int token)
    {
        std::erase_if(m_ownWindows, [token](const OwnWindow& own) { return own.token == token; });
        if (--m_depth == 0)
            GoOn();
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
        HoldingWork* work = Current();
        // An event being delivered, what its handler sends on, and input to the windows it
        // opens go through.
        if (!work || work->delivering)
            return false;
        const QEvent::Type type = event->type();
        const bool holding = m_depth > 0;  // otherwise what was held waits for its turn
        if (type == QEvent::Timer)
            return holding && IsHeldTimer(*work, *watched);
        // The program closing its own window (a dialog ending) goes through; the user's close,
        // which comes from the window manager, waits.
        if (type == QEvent::Close && !event->spontaneous())
            return false;
        const bool input = IsWaitingInput(type) || IsDroppedInput(type);
        if (!input && !IsProgramEvent(type) && !IsDrag(type) && type != QEvent::Close &&
            type != QEvent::ShortcutOverride)
            return false;
        if (!IsHeld(*work, *watched) ||
            (!holding && !input && type != QEvent::Close && type != QEvent::ShortcutOverride))
            return false;
        // A disabled window takes no input, now as later.
        if (input && watched->isWidgetType() && !static_cast<QWidget*>(watched)->isEnabled())
            return false;
        if (IsWaitingInput(type) || IsProgramEvent(type) || CLongWorkHeldInput::IsDragMove(*event)) {
            const QWidget* window = WindowOf(watched);
            work->held.Hold(watched, *event, window && window->isVisible());  // past the bound, dropped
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
            work->held.HoldClose(watched);
            return true;
        }
        // ShortcutOverride: not taken here, so that a shortcut becomes a Shortcut event, which waits.
        event->ignore();
        return true;
    }

private:
    using QObject::QObject;

    HoldingWork* Current() const { return m_holding.empty() ? nullptr : m_holding.back().get(); }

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
    }

    // No work runs: the newest holder delivers what it held, or, with nothing held, makes way
    // for the one under it.
    void GoOn()
    {
        while (HoldingWork* work = Current()) {
            if (work->delivering)
                return;
            if (!work->held.IsEmpty()) {
                PostDelivery(*work);
                return;
            }
            m_holding.pop_back();
        }
        Uninstall();
    }

    // Delivered from the event loop, not from inside the code that ended the work.
    void PostDelivery(HoldingWork& work)
    {
        if (work.deliveryPosted)
            return;
        work.deliveryPosted = true;
        QMetaObject::invokeMethod(this, [this, target = &work] { Deliver(target); }, Qt::QueuedConnection);
    }

    // In order, one at a time, each with what it posts before the next, as live. Input arriving
    // meanwhile queues behind, so a press held during the work and released after it still
    // clicks. Work that an event starts holds input of its own and gives it back at its end.
    void Deliver(HoldingWork* target)
    {
        HoldingWork* work = Current();
        if (work != target)
            return;  // given up, or a newer work holds: its end delivers this again
        work->deliveryPosted = false;
        if (m_depth > 0)
            return;
        work->delivering = true;
        while (!work->held.IsEmpty() && m_depth == 0) {
            DeliverOne(work->held.TakeFirst());
            QCoreApplication::sendPostedEvents();
        }
        work->delivering = false;
        if (m_depth > 0)
            return;  // the work that an event left running delivers the rest at its end
        std::erase_if(m_holding, [work](const std::unique_ptr<HoldingWork>& w) { return w.get() == work; });
        GoOn();
    }

    // Timers of the held windows; one not taken fires again later.
    bool IsHeldTimer(const HoldingWork& work, const QObject& object) const
    {
        return IsTimerObject(object) && WindowOf(&object) && IsHeld(work, object);
    }

    // Objects outside every window (the program's posted commands) wait too.
    bool IsHeld(const HoldingWork& work, const QObject& object) const
    {
        const QWidget* window = WindowOf(&object);
        if (!window)
            return true;
        if (std::any_of(m_ownWindows.begin(), m_ownWindows.end(),
                        [window](const OwnWindow& own) { return own.window == window; }))
            return false;
        return std::any_of(work.windows.begin(), work.windows.end(),
                           [window](const QPointer<QWidget>& w) { return w == window; });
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
        const auto* mouse = dynamic_cast<const QMouseEvent*>(held.event.get());
        if (mouse && held.receiver->isWidgetType() &&
            SendThroughWindow(*static_cast<QWidget*>(held.receiver.data()), *mouse))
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
    bool m_bInstalled = false;
    // Oldest first: an older one is delivering while newer ones hold or wait.
    std::vector<std::unique_ptr<HoldingWork>> m_holding;
    std::vector<OwnWindow> m_ownWindows;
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
