#include "platform/qt/LongWork.h"

#include "platform/base/ProgressPulse.h"
#include "platform/base/VectorRegisters.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/HeldEventDelivery.h"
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
#include <chrono>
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

// How long keys wait for a window that held input opened to take the focus.
constexpr int kFocusPatienceMs = 1000;

bool IsTimerObject(const QObject& object)
{
    return object.isWidgetType() || qobject_cast<const QTimer*>(&object);
}

// What one outermost work (or works in a row with no event loop between) held, from the
// windows open when it began; delivered when it ends, apart from any delivery under way.
struct HoldingWork {
    std::vector<QPointer<QWidget>> windows;
    CLongWorkHeldInput held;
    int steps = 0;  // delivery steps of this input on the stack
    bool deliveryPosted = false;
    // A modal window that what waits first cannot pass: the delivery goes on once it is closed.
    QPointer<QWidget> waitingFor;
    // A window held input opened, until it has the focus (keys typed live land once it does).
    QPointer<QWidget> waitingForFocus;
    QPointer<QWidget> focusAwaited;  // each window is waited for once
    bool Delivering() const { return steps > 0; }
    bool Waiting() const { return waitingFor && waitingFor->isVisible(); }
};

// One run of the delivery loop. While a held event is being handled, a modal window (or a popup
// menu) that the handler opens is where the input held after it goes, as it would have gone live;
// one opened after a work the handler ran ended is a message of that work's, which held input waits
// out as it does a box that a work's caller opens.
struct DeliveryStep {
    HoldingWork* work = nullptr;
    bool inEvent = false;
    bool workEnded = false;
    bool painting = false;  // between events: what comes now waits behind what was held
    QPointer<QWidget> opened;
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
            // Input still waiting for its turn waits for this work too; a delivery under way, or
            // one that waits for a window to close (whose work this may be), goes on once this
            // work has given back what it held.
            if (m_holding.empty() || m_holding.back()->Delivering() || m_holding.back()->Waiting())
                m_holding.push_back(std::make_unique<HoldingWork>());
            HoldingWork& work = *m_holding.back();
            for (QWidget* window : QApplication::topLevelWidgets())
                AddWindow(work, window);
            Install();
        }
        m_ownWindows.push_back({++m_nLastToken, ownWindow});
        return m_nLastToken;
    }

    // Works may end in another order than they began; each gives back its own window.
    void End(int token)
    {
        std::erase_if(m_ownWindows, [token](const OwnWindow& own) { return own.token == token; });
        if (--m_depth > 0)
            return;
        if (!m_steps.empty() && m_steps.back()->inEvent)
            m_steps.back()->workEnded = true;
        GoOn();
    }

    bool IsActive() const { return m_depth > 0; }

    std::function<void(int)> m_pumpHook;
    int m_pumpCount = 0;
    std::function<void()> m_droppedListener;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A native window hands its events on to its widgets; they are held there, where it
        // is known whether the window was closed meanwhile.
        if (watched == this || watched->isWindowType())
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowActivate) {
            WindowActivated(watched);
            return false;
        }
        if (type == QEvent::Show || type == QEvent::Hide) {
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                type == QEvent::Show ? WindowShown(static_cast<QWidget*>(watched))
                                     : WindowHidden(static_cast<QWidget*>(watched));
            return false;
        }
        HoldingWork* work = Current();
        // An event being delivered, what its handler sends on, and input to the windows it
        // opens go through; what comes while the delivery paints waits behind what was held.
        if (!work || (work->Delivering() && !(!m_steps.empty() && m_steps.back()->painting)))
            return false;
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
            if (!work->held.Hold(watched, *event, window && window->isVisible()) && work->held.Dropped() == 1)
                TellDropped();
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

    static void AddWindow(HoldingWork& work, QWidget* window)
    {
        if (std::find(work.windows.begin(), work.windows.end(), window) == work.windows.end())
            work.windows.emplace_back(window);
    }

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

    void TellDropped() const
    {
        if (m_droppedListener)
            m_droppedListener();
    }

    // No work runs: the newest holder delivers what it held, or, with nothing held, makes way
    // for the one under it.
    void GoOn()
    {
        while (HoldingWork* work = Current()) {
            if (work->Delivering()) {
                PostDelivery(*work);  // it may go on inside a window an event opened
                return;
            }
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

    // A modal window or popup menu shown by the handler of a held event takes the input held
    // after that event, as live; what the user does in it meanwhile waits behind.
    void WindowShown(QWidget* window)
    {
        if (!window->isModal() && window->windowType() != Qt::Popup)
            return;
        DeliveryStep* step = m_steps.empty() ? nullptr : m_steps.back();
        if (!step || !step->inEvent || step->workEnded || step->opened)
            return;
        step->opened = window;
        AddWindow(*step->work, window);
        PostDelivery(*step->work);
    }

    void WindowHidden(QWidget* window)
    {
        for (const std::unique_ptr<HoldingWork>& work : m_holding)
            if (work->waitingFor == window || work->waitingForFocus == window) {
                work->waitingFor = nullptr;
                work->waitingForFocus = nullptr;
                PostDelivery(*work);
            }
    }

    // Also when the window system never gives the focus (the keys then go in without it).
    void WindowActivated(const QObject* window)
    {
        for (const std::unique_ptr<HoldingWork>& work : m_holding)
            if (work->waitingForFocus && work->waitingForFocus == window) {
                work->waitingForFocus = nullptr;
                PostDelivery(*work);
            }
    }

    bool MayDeliverNow(const HoldingWork& work) const
    {
        if (m_depth > 0 || work.Waiting() || work.waitingForFocus)
            return false;
        if (!work.Delivering())
            return true;
        // Inside the handler of a held event, only once it has opened a window to take input.
        const DeliveryStep* step = m_steps.back();
        return step->work == &work && step->inEvent && step->opened && step->opened->isVisible();
    }

    // In order, one at a time, each with what it posts before the next, as live. The window
    // paints between events at the pace of the work's bands, and input arriving meanwhile
    // queues behind, so a press held during the work and released after it still clicks. Work
    // that an event starts holds input of its own and gives it back at its end.
    void Deliver(HoldingWork* target)
    {
        HoldingWork* work = Current();
        if (work != target)
            return;  // given up, or a newer work holds: its end delivers this again
        work->deliveryPosted = false;
        if (!MayDeliverNow(*work))
            return;
        work->waitingFor = nullptr;
        DeliveryStep step;
        step.work = work;
        m_steps.push_back(&step);
        ++work->steps;
        auto painted = std::chrono::steady_clock::now();
        while (!work->held.IsEmpty() && m_depth == 0 && !WaitsForModal(*work)) {
            HeldEvent held = work->held.TakeFirst();
            step.inEvent = true;
            step.workEnded = false;
            step.opened = nullptr;
            DeliverHeldEvent(held);
            step.inEvent = false;
            QCoreApplication::sendPostedEvents();
            if (std::chrono::steady_clock::now() - painted >= CPulseBandSizer::kBandTime) {
                step.painting = true;
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                step.painting = false;
                painted = std::chrono::steady_clock::now();
            }
        }
        m_steps.pop_back();
        if (--work->steps > 0 || m_depth > 0)
            return;  // the step under this one, or the work an event left running, goes on
        if (!work->held.IsEmpty())
            return;  // what waits for a modal window goes on when it closes
        if (work->held.Dropped() > 0)
            TellDropped();  // again, over whatever the delivery showed in the bar
        std::erase_if(m_holding, [work](const std::unique_ptr<HoldingWork>& w) { return w.get() == work; });
        GoOn();
    }

    // Whether the first event waiting must wait for a modal window to close: one that was not
    // opened by held input (a box the work's caller opened after it), or any for a close. Keys
    // for a window that held input opened wait until it has the focus, as the user's would.
    bool WaitsForModal(HoldingWork& work)
    {
        const HeldEvent& first = work.held.First();
        if (!first.receiver || (first.event && IsProgramEvent(first.event->type())))
            return false;
        QWidget* modal = BlockingModal(*first.receiver);
        if (!modal)
            return false;
        if (first.event && IsOpenedByHeldInput(modal))
            return IsKey(first.event->type()) && WaitsForFocus(work, *modal);
        work.waitingFor = modal;
        // Destroyed while shown, it may never report being hidden.
        connect(modal, &QObject::destroyed, this, [this] {
            if (HoldingWork* current = Current())
                PostDelivery(*current);
        });
        return true;
    }

    bool WaitsForFocus(HoldingWork& work, QWidget& window)
    {
        if (window.isActiveWindow() || work.focusAwaited == &window)
            return false;
        work.focusAwaited = &window;
        work.waitingForFocus = &window;
        window.activateWindow();
        QTimer::singleShot(kFocusPatienceMs, this, [this, waited = QPointer<QWidget>(&window)] {
            if (waited)
                WindowActivated(waited);
        });
        return true;
    }

    bool IsOpenedByHeldInput(const QWidget* window) const
    {
        return std::any_of(m_steps.begin(), m_steps.end(), [window](const DeliveryStep* step) {
            return step->opened == window;
        });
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
    // Delivery steps on the stack, innermost last.
    std::vector<DeliveryStep*> m_steps;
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

void CLongWork::SetDroppedInputListener(std::function<void()> listener)
{
    CLongWorkFilter::Instance().m_droppedListener = std::move(listener);
}

void CLongWork::SetPumpHookForTests(std::function<void(int pump)> hook)
{
    CLongWorkFilter& filter = CLongWorkFilter::Instance();
    filter.m_pumpHook = std::move(hook);
    filter.m_pumpCount = 0;
}
