#pragma once
// The one rule for long work on the interface thread (renders, resizes, merges, batch runs):
// the work pumps messages so that windows repaint, and nothing delivered by those pumps may
// touch what the work reads or writes. While any CLongWork lives, the windows that were open
// when the outermost one began are held:
// - clicks, keys, wheel turns, drags, shortcuts and menu picks, and the program's posted
//   notifications and commands, wait; once the last work ends they are delivered in order,
//   each with what it posts before the next, except to windows closed meanwhile, merged and
//   bounded as live input is (see LongWorkHeldInput.h). The delivery is long work too: the
//   windows paint between events at the pace of the work's bands, and input that arrives before
//   it is over queues behind. Mouse input goes through its window as live input does, so a
//   press held through the work and released after it clicks. What a work begun during a
//   delivery holds (a dialog's render, in a dialog that held input opened) is delivered when
//   that work ends, while the outer delivery waits;
// - a modal window or popup menu that a held event opens (a shortcut's dialog) takes the keys
//   held after it, typed into its focused field, as live; other input the user could not have
//   sent past it is dropped. A modal box opened otherwise (by the work's caller once it ends)
//   was not there when the user acted: held input waits until it is closed, and so does a close
//   that a modal window blocks;
// - input to a disabled window is ignored, as it is outside the work;
// - the window manager's close waits the same way (the program's own close() goes through); a
//   drop is refused (the drag shows it cannot land); moves without a button are dropped;
// - the timers of their widgets and of QTimer objects inside them fire again later. Single-shot
//   timers (QTimer::singleShot) and queued calls (QMetaObject::invokeMethod, queued signals)
//   are no window's own and run during the work: code of held windows that touches the work's
//   data uses a QTimer of its own or PostCommand instead.
// Paint goes on, and so does input to the work's own window (its Cancel) and to windows opened
// during the work (its messages). Works may end in any order.

#include <functional>

class QWidget;

class CLongWork {
public:
    explicit CLongWork(QWidget* ownWindow = nullptr);
    ~CLongWork();
    CLongWork(const CLongWork&) = delete;
    CLongWork& operator=(const CLongWork&) = delete;

    static bool IsActive();
    // The pump every host of long work calls. Outside long work it does nothing: work that
    // does not hold a CLongWork cannot be entered again from the event loop.
    static void PumpMessages();
    // Told when input held during a work was dropped, being more than the bound of held input:
    // once when the first is dropped and again when the rest has been delivered.
    static void SetDroppedInputListener(std::function<void()> listener);
    // Tests: runs before every pump with its running number from 1 (0 restarts the count);
    // an empty hook removes it.
    static void SetPumpHookForTests(std::function<void(int pump)> hook);

private:
    int m_nToken;
};
