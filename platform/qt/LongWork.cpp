#include "platform/qt/LongWork.h"

#include "platform/base/VectorRegisters.h"
#include "platform/qt/HScrollEvent.h"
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

// An event that waits for the end of the work; without an event, the close of a window.
struct WaitingEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
    bool windowWasVisible;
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

    void Begin(QWidget* ownWindow)
    {
        if (m_depth++ == 0) {
            for (QWidget* window : QApplication::topLevelWidgets())
                m_heldWindows.emplace_back(window);
            QCoreApplication::instance()->installEventFilter(this);
        }
        m_ownWindows.emplace_back(ownWindow);
    }

    void End()
    {
        m_ownWindows.pop_back();
        if (--m_depth > 0)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        m_heldWindows.clear();
        if (m_waiting.empty())
            return;
        // Delivered from the event loop, not from inside the code that ended the work.
        auto waiting = std::make_shared<std::vector<WaitingEvent>>(std::move(m_waiting));
        m_waiting.clear();
        PostCommand(this, [waiting] { Deliver(*waiting); });
    }

    bool IsActive() const { return m_depth > 0; }

    std::function<void(int)> m_pumpHook;
    int m_pumpCount = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A native window hands its events on to its widgets; they are held there, where it
        // is known whether the window was closed meanwhile.
        if (watched->isWindowType())
            return false;
        const QEvent::Type type = event->type();
        const bool waits = IsWaitingInput(type) || IsProgramEvent(type);
        if (!waits && !IsDroppedInput(type) && !IsDrag(type) && type != QEvent::Close &&
            type != QEvent::ShortcutOverride && type != QEvent::Timer)
            return false;
        if (type == QEvent::Timer)
            return IsHeldTimer(*watched);
        if (!IsHeld(*watched))
            return false;
        if (waits) {
            const QWidget* window = WindowOf(watched);
            m_waiting.push_back({watched, std::unique_ptr<QEvent>(event->clone()), window && window->isVisible()});
            return true;
        }
        if (IsDrag(type)) {
            static_cast<QDropEvent*>(event)->ignore();
            return true;
        }
        if (type == QEvent::Close) {
            if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
                return false;
            event->ignore();
            m_waiting.push_back({watched, nullptr, true});
            return true;
        }
        if (type == QEvent::ShortcutOverride) {
            // Not taken here, so that a shortcut becomes a Shortcut event, which waits.
            event->ignore();
            return true;
        }
        return true;
    }

private:
    using QObject::QObject;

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
        const auto is = [window](const QPointer<QWidget>& w) { return w == window; };
        if (std::any_of(m_ownWindows.begin(), m_ownWindows.end(), is))
            return false;
        return std::any_of(m_heldWindows.begin(), m_heldWindows.end(), is);
    }

    static void Deliver(std::vector<WaitingEvent>& waiting)
    {
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            WaitingEvent& w = waiting[i];
            if (!w.receiver || IsClosedSince(w))
                continue;
            if (!w.event) {
                if (!IsBlockedByModal(*w.receiver))
                    static_cast<QWidget*>(w.receiver.data())->close();
                continue;
            }
            if (IsPressWithoutRelease(waiting, i) || (IsWaitingInput(w.event->type()) && IsBlockedByModal(*w.receiver)))
                continue;
            QCoreApplication::sendEvent(w.receiver, w.event.get());
        }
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

    static bool IsClosedSince(const WaitingEvent& waiting)
    {
        const QWidget* window = WindowOf(waiting.receiver);
        return waiting.windowWasVisible && window && !window->isVisible();
    }

    // A button still held down when the work ended gets its release live, before this press
    // could be delivered: the press alone would leave the control pressed.
    static bool IsPressWithoutRelease(const std::vector<WaitingEvent>& waiting, std::size_t index)
    {
        if (waiting[index].event->type() != QEvent::MouseButtonPress)
            return false;
        return std::none_of(waiting.begin() + std::ptrdiff_t(index) + 1, waiting.end(), [&](const WaitingEvent& w) {
            return w.receiver == waiting[index].receiver && w.event && w.event->type() == QEvent::MouseButtonRelease;
        });
    }

    int m_depth = 0;
    std::vector<QPointer<QWidget>> m_heldWindows;
    std::vector<QPointer<QWidget>> m_ownWindows;
    std::vector<WaitingEvent> m_waiting;
};
}  // namespace

CLongWork::CLongWork(QWidget* ownWindow)
{
    CLongWorkFilter::Instance().Begin(ownWindow);
    ClearUpperVectorRegisters();
}

CLongWork::~CLongWork() { CLongWorkFilter::Instance().End(); }

bool CLongWork::IsActive() { return CLongWorkFilter::Instance().IsActive(); }

void CLongWork::PumpMessages()
{
    CLongWorkFilter& filter = CLongWorkFilter::Instance();
    if (!filter.IsActive())
        return;
    if (filter.m_pumpHook)
        filter.m_pumpHook(++filter.m_pumpCount);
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
