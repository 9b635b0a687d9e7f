#pragma once
// Long work on the interface thread that cannot be cancelled (resizing or sharpening a picture).
// While the object lives the wait cursor shows, and the work's progress pulses let the windows
// repaint under the rule of CLongWork: what the user does meanwhile waits for the end.

#include "platform/base/ProgressHost.h"
#include "platform/base/ProgressPulse.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/WaitCursor.h"

class CRepaintingWork : private NullProgress<IProgressHost> {
public:
    CRepaintingWork() : m_pulse(*this) {}

private:
    void PumpMessages() override;

    CWaitCursor m_wait;
    CLongWork m_work;
    CProgressPulseScope m_pulse;
};
