#pragma once
// "Please Wait... updating data": the progress window over the main window while a picture's
// histogram, display and the panes' reduced copies are made again. Its bar follows the work: the
// banded kernels tell it the pixels of each band they finish, and each stage moves the bar across
// its own share, in proportion to the pixels it goes through.

#include "platform/base/ProgressPulse.h"
#include "platform/base/ProgressStages.h"
#include "ui/TaskProgressDlg.h"
#include "ui/TaskProgressHost.h"

#include <cstddef>

class QWidget;

class CUpdatingDataWindow {
public:
    // The bar's positions: fine enough to move with every band of a big picture.
    static constexpr int kRange = 1000;

    // Shown over owner (disabled meanwhile) for a picture of `pixels` pixels whose histogram
    // samples `histogramSamples` of them.
    CUpdatingDataWindow(QWidget* owner, std::size_t pixels, std::size_t histogramSamples);
    ~CUpdatingDataWindow();
    CUpdatingDataWindow(const CUpdatingDataWindow&) = delete;
    CUpdatingDataWindow& operator=(const CUpdatingDataWindow&) = delete;

    // The stage under way is done: the bar moves to its share's end.
    void EndStage();
    // Pumps; true once after Cancel.
    bool CancelAsked();
    void Close();

private:
    void ShowWork(std::size_t work);

    CTaskProgressDlg m_dialog;
    CTaskProgressHost m_host;
    CProgressStages m_stages;
    CProgressPulseScope m_pulse;
};
