#include "GalleryReentryToolbarPress.h"

#include "GalleryRealMouse.h"

#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "create/dialog/ResizeHdrDlg.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressPulse.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <optional>

namespace {
constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kResizedWidth = kWidth * 4;
// Rows a band of the resize covers: it pumps many times.
constexpr int kPulseBand = 8;
constexpr int kTickMs = 5;
// The user lets go a second after the work ended.
constexpr int kReleaseAfterMs = 1000;
constexpr int kSettleMs = 300;

const char* const kWork = "resize-hdr";
const char* const kAction = "toolbar-press-release-after";

class RowApp : public CTonalithApp {
protected:
    void InstallMessageBoxHandler() override {}
};

ReentryOutcome Row(bool passed, const std::string& detail)
{
    return {kWork, kAction, "first", passed, passed ? std::string() : detail};
}

// Answers the windows the row opens: Resize HDR with the wider size, the Tone Mapping dialog
// (what the click must open) closed once its first render is over.
class ModalAnswers : public QObject {
public:
    ModalAnswers()
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::Tick);
        m_timer.start(kTickMs);
    }
    bool m_bToneMapOpened = false;

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || CLongWork::IsActive())
            return;
        if (auto* resize = qobject_cast<CResizeHdrDlg*>(modal)) {
            TypeResizeWidth(*resize, kResizedWidth);
            if (QWidget* ok = resize->GetSkinControl(IDOK))
                QTest::mouseClick(ok, Qt::LeftButton);
        } else if (auto* tone = qobject_cast<CToneMapDlg*>(modal)) {
            m_bToneMapOpened = true;
            if (!tone->IsTimerRunning(0) && !tone->IsRendering())
                tone->close();
        } else {
            modal->close();
        }
    }
    QTimer m_timer;
};

// The mouse as the row drives it: the real one on X, Qt's window-system events offscreen.
class RowMouse {
public:
    explicit RowMouse(QWindow& window) : m_window(window)
    {
        if (CRealMouse::Usable())
            m_real.emplace(window);
    }
    bool Press(QPoint global)
    {
        if (m_real)
            return m_real->Press(global);
        m_at = m_window.mapFromGlobal(global);
        QTest::mousePress(&m_window, Qt::LeftButton, {}, m_at);
        return true;
    }
    bool Release()
    {
        if (m_real)
            return m_real->Release();
        QTest::mouseRelease(&m_window, Qt::LeftButton, {}, m_at);
        return true;
    }

private:
    QWindow& m_window;
    std::optional<CRealMouse> m_real;
    QPoint m_at;
};

// The main window on the screen, active and where the window manager put it, as the user
// sees it before reaching for its toolbar.
bool ShowSettled(QWidget& frame)
{
    frame.setGeometry(40, 40, 900, 700);
    frame.show();
    QWindow* window = frame.windowHandle();
    if (!window || !QTest::qWaitForWindowExposed(window))
        return false;
    frame.raise();
    frame.activateWindow();
    return QTest::qWaitForWindowActive(window) && CRealMouse::WaitUntilPlaced(*window);
}

// A menu item picked with the mouse, as the user starts Resize HDR: the command runs inside
// the menu's release, whose handling Qt finishes only after the work (clearing the record of
// the pressed widget that a press during the work had left).
void PickFromMenu(CMainFrame& frame, int id)
{
    QAction* command = frame.GetCommandAction(id);
    for (QAction* top : frame.menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu || !command || !menu->actions().contains(command))
            continue;
        menu->popup(frame.mapToGlobal(QPoint(20, 20)));
        if (!menu->windowHandle() || !QTest::qWaitForWindowExposed(menu->windowHandle()))
            return;
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(command).center());
        return;
    }
}

std::string PressDuringResize(CMainFrame& frame)
{
    QWidget* frameWidget = &frame;
    if (!ShowSettled(*frameWidget))
        return "the main window never settled as the active window";
    QToolBar* bar = frame.GetToolBar(IDR_MAINFRAME);
    QAction* toneMap = frame.GetCommandAction(ID_TONEMAP_HDR);
    QWidget* button = bar && toneMap ? bar->widgetForAction(toneMap) : nullptr;
    if (!button || !button->isVisible())
        return "the toolbar has no Tone Map button";
    RowMouse mouse(*frameWidget->windowHandle());
    const QPoint at = button->mapToGlobal(button->rect().center());
    ModalAnswers answers;
    bool pressed = false;
    int pumps = 0;
    CLongWork::SetPumpHookForTests([&](int pump) {
        pumps = pump;
        if (pump == 1)
            pressed = mouse.Press(at);
    });
    PickFromMenu(frame, ID_RESIZE_HDR);
    CLongWork::SetPumpHookForTests({});
    if (pumps == 0)
        return "Resize HDR never worked";
    if (!pressed) {
        mouse.Release();  // the window system's button is not left down
        return "the window system's press never reached the main window";
    }
    QTest::qWait(kReleaseAfterMs);
    if (answers.m_bToneMapOpened)
        return "the Tone Mapping dialog opened before the button was released";
    if (!mouse.Release())
        return "the window system's release never reached the main window";
    QTest::qWait(kSettleMs);
    return answers.m_bToneMapOpened ? std::string() : "the click pressed during the work opened nothing";
}
}  // namespace

ReentryOutcome ToolbarPressReleasedAfterResize(const QString& folder)
{
    const QString picture = folder + QStringLiteral("/toolbar-press.hdr");
    if (!WritePatternHdr(picture, kWidth, kHeight, 7))
        return Row(false, "cannot write the picture");
    const MessageBoxHandler previous = SetMessageBoxHandler(AnswerProgramMessages);
    SetPulseBandLengthForTests(kPulseBand);
    RowApp app;
    std::string failure = "the program did not start";
    if (app.InitInstance({QStringLiteral("halvora-hdr"), picture})) {
        failure = PressDuringResize(*app.GetMainFrame());
        app.GetMainFrame()->close();
        app.ExitInstance(0);
    }
    SetPulseBandLengthForTests(0);
    SetMessageBoxHandler(previous);
    return Row(failure.empty(), failure);
}
