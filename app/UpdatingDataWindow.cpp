#include "app/UpdatingDataWindow.h"

#include <QString>

namespace {
// The display is made in two passes over every pixel (its bitmap cleared, then filled); the
// panes' reduced copies in one, whose columns pass is too small to count.
constexpr std::size_t kDisplayPasses = 2;
constexpr std::size_t kPanePasses = 1;
}  // namespace

CUpdatingDataWindow::CUpdatingDataWindow(QWidget* owner, std::size_t pixels, std::size_t histogramSamples)
    : m_dialog(QStringLiteral("Please Wait... updating data")),
      m_host(m_dialog),
      m_stages(kRange, {histogramSamples, pixels * kDisplayPasses, pixels * kPanePasses}),
      m_pulse(m_host)
{
    m_dialog.Create(owner);
    m_dialog.SetRange(0, kRange);
    m_pulse.SetWorkListener([this](std::size_t work) { ShowWork(work); });
    m_dialog.PumpMessages();  // on the screen before the work starts
}

CUpdatingDataWindow::~CUpdatingDataWindow() { Close(); }

void CUpdatingDataWindow::ShowWork(std::size_t work)
{
    m_stages.AddWork(work);
    m_dialog.MoveBar(m_stages.Position());  // the pulse that follows paints it
}

void CUpdatingDataWindow::EndStage()
{
    m_stages.EndStage();
    m_dialog.SetPos(m_stages.Position());
}

bool CUpdatingDataWindow::CancelAsked() { return m_dialog.CheckCancel(); }

void CUpdatingDataWindow::Close()
{
    m_pulse.SetWorkListener({});
    m_dialog.DestroyWindow();
}
