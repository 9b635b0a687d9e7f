#pragma once
// Long work on the interface thread that cannot be cancelled (resizing or sharpening a picture).
// While the object lives the wait cursor shows and the work's progress pulses let the windows
// repaint and timers run. Input stays queued until the work is done, so no click can start
// something else on the picture being changed.

#include "platform/base/ProgressHost.h"
#include "platform/base/ProgressPulse.h"
#include "platform/qt/WaitCursor.h"

class CRepaintingWork : private NullProgress<IProgressHost> {
public:
    CRepaintingWork() : m_pulse(*this) {}

private:
    void PumpMessages() override;

    CWaitCursor m_wait;
    CProgressPulseScope m_pulse;
};
