/*
 * Runs two reentry rows against the real program: each writes a small HDR picture, starts the
 * program on it and triggers Resize HDR, and at the long work's first pump types keys into the
 * main window, then checks once the command has returned. Answers polls for modal windows and
 * answers them between works. It fills Resize HDR's width and presses OK, leaves a file dialog to
 * the typed keys for a while, and closes anything else. KeysAndPaints timestamps the keys handled
 * by the view and the paints of its viewport. DuringResize swaps the message box handler and pulse
 * band in for the run and restores both afterwards.
 */
#include "GalleryReentryMainWindow.h"

#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "app/TonalithView.h"
#include "create/dialog/ResizeHdrDlg.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressPulse.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
// 96 * 4 = 384, so the resize has real work to pump through.
constexpr int kResizedWidth = kWidth * 4;
constexpr int kPulseBand = 8;
constexpr int kTickMs = 5;
constexpr int kKeys = 2000;
// What each key costs its handler: on a busy machine, 2,000 of them take a second.
constexpr auto kKeyCost = std::chrono::microseconds(500);
// Longest gap between viewport paints, in seconds, that the keys row accepts while keys are being
// handled.
constexpr double kMostSecondsWithoutPaint = 0.25;
// Period of the repaint timer in KeysAndPaints, which keeps a paint always pending.
constexpr int kPaintProbeMs = 10;
// Upper bound on how long the keys row waits for all 2,000 keys after the resize.
constexpr int kDeliveredWithinMs = 30000;
// A file dialog the held keys never reached is closed after this.
constexpr int kFileDialogPatienceMs = 5000;

class RowApp : public CTonalithApp {
protected:
    // Installs no handler of its own; DuringResize sets AnswerProgramMessages itself around the
    // run.
    void InstallMessageBoxHandler() override {}
};

ReentryOutcome Row(const char* action, const std::string& failure)
{
    // The row passes exactly when failure is empty, and the message is carried along either way.
    return {"resize-hdr", action, "first", failure.empty(), failure};
}

// Answers Resize HDR with the wider size; a save dialog is left to the held keys for a while.
class Answers : public QObject {
public:
    Answers()
    {
        connect(&m_timer, &QTimer::timeout, this, &Answers::Tick);
        m_timer.start(kTickMs);
    }

private:
    // Does nothing while long work is active, so dialogs are answered only between works. A file
    // dialog gets a clock on first sight and is closed once it has been up more than
    // kFileDialogPatienceMs.
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || CLongWork::IsActive())
            return;
        if (auto* resize = qobject_cast<CResizeHdrDlg*>(modal)) {
            TypeResizeWidth(*resize, kResizedWidth);
            if (QWidget* ok = resize->GetSkinControl(IDOK))
                QTest::mouseClick(ok, Qt::LeftButton);
        } else if (qobject_cast<QFileDialog*>(modal)) {
            if (!m_fileDialogSince)
                m_fileDialogSince = Clock::now();
            else if (Clock::now() - *m_fileDialogSince > std::chrono::milliseconds(kFileDialogPatienceMs))
                modal->close();
        } else {
            modal->close();
        }
    }
    QTimer m_timer;
    std::optional<Clock::time_point> m_fileDialogSince;
};

// Runs Resize HDR on a small picture in the real program with during() at its first pump, then
// after() once the work is over; "" or what went wrong.
std::string DuringResize(const QString& folder, const char* name, const std::function<void(CMainFrame&)>& during,
                         const std::function<std::string(CMainFrame&)>& after)
{
    const QString picture = QStringLiteral("%1/%2.hdr").arg(folder, QString::fromLatin1(name));
    if (!WritePatternHdr(picture, kWidth, kHeight, 11))
        return "cannot write the picture";
    const MessageBoxHandler previous = SetMessageBoxHandler(AnswerProgramMessages);
    SetPulseBandLengthForTests(kPulseBand);
    RowApp app;
    std::string failure = "the program did not start";
    // The second argument is the written picture, which the program opens at start.
    if (app.InitInstance({QStringLiteral("halvora-hdr"), picture})) {
        CMainFrame& frame = *app.GetMainFrame();
        frame.setGeometry(40, 40, 900, 700);
        frame.show();
        QTest::qWaitForWindowExposed(frame.windowHandle());
        frame.activateWindow();
        QTest::qWaitForWindowActive(frame.windowHandle());
        Answers answers;
        int pumps = 0;
        // pumps keeps the latest pump number. during() runs only on pump 1, so keys are typed
        // once, while the resize is still working.
        CLongWork::SetPumpHookForTests([&](int pump) {
            pumps = pump;
            if (pump != 1)
                return;
            // The window system gives the main window back its focus once Resize HDR's own
            // window has gone; offscreen, the row does.
            frame.activateWindow();
            QTest::qWaitForWindowActive(frame.windowHandle());
            during(frame);
        });
        frame.GetCommandAction(ID_RESIZE_HDR)->trigger();
        // Cleared before after() so later long work, such as a save, runs without the hook.
        CLongWork::SetPumpHookForTests({});
        // A pump count still at 0 means the resize never reached a pump, so after() is skipped.
        failure = pumps == 0 ? "Resize HDR never worked" : after(frame);
        frame.close();
        app.ExitInstance(0);
    }
    SetPulseBandLengthForTests(0);
    SetMessageBoxHandler(previous);
    return failure;
}

// Times the keys that reach the program's widgets and the view's paints.
class KeysAndPaints : public QObject {
public:
    KeysAndPaints(QWidget& view, QWidget& viewport) : m_view(view), m_viewport(viewport)
    {
        qApp->installEventFilter(this);
        // Asks for a viewport paint every kPaintProbeMs, so any stretch without paints shows the
        // event loop was held up.
        connect(&m_repaint, &QTimer::timeout, &viewport, [&viewport] { viewport.update(); });
        m_repaint.start(kPaintProbeMs);
    }
    ~KeysAndPaints() override { qApp->removeEventFilter(this); }

    std::vector<Clock::time_point> keys;
    std::vector<Clock::time_point> paints;

    // The longest stretch without a paint while the keys were delivered.
    double MostSecondsWithoutPaint() const
    {
        if (keys.empty())
            return 0;
        Clock::time_point last = keys.front();
        Clock::duration most{};
        for (const Clock::time_point paint : paints)
            if (paint > keys.front() && paint < keys.back()) {
                most = std::max(most, paint - last);
                last = paint;
            }
        most = std::max(most, keys.back() - last);
        return std::chrono::duration<double>(most).count();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == &m_viewport)
            paints.push_back(Clock::now());
        // A key counts only once no long work is active, so presses handled inside the resize's
        // pumps are not recorded. Each one busy-waits kKeyCost, so 2,000 keys take about a second.
        // Returning false lets every event go on to its widget.
        if (event->type() == QEvent::KeyPress && watched == &m_view && !CLongWork::IsActive()) {
            const auto until = Clock::now() + kKeyCost;
            while (Clock::now() < until) {
            }
            keys.push_back(Clock::now());
        }
        return false;
    }

private:
    QWidget& m_view;
    QWidget& m_viewport;
    QTimer m_repaint;
};

void TypeKey(CMainFrame& frame, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    // Sends press and release to the window, and Qt routes them to the focused widget.
    QTest::keyClick(frame.windowHandle(), key, modifiers);
}
}  // namespace

ReentryOutcome KeysHeldThroughResize(const QString& folder)
{
    std::optional<KeysAndPaints> probe;
    const std::string failure = DuringResize(
        folder, "keys",
        [&](CMainFrame& frame) {
            // Focus goes to the view so the presses are delivered to the widget the probe watches.
            frame.GetView()->setFocus();
            probe.emplace(*frame.GetView(), *frame.GetView()->viewport());
            for (int i = 0; i < kKeys; ++i)
                TypeKey(frame, i % 2 ? Qt::Key_Right : Qt::Key_Left);
        },
        [&](CMainFrame&) -> std::string {
            if (!probe)
                return "no key was typed";
            // Keys are delivered only after the work, so this waits up to kDeliveredWithinMs for
            // all of them.
            QTest::qWaitFor([&] { return int(probe->keys.size()) >= kKeys; }, kDeliveredWithinMs);
            if (int(probe->keys.size()) != kKeys)
                return std::to_string(probe->keys.size()) + " of " + std::to_string(kKeys) + " keys arrived";
            const double gap = probe->MostSecondsWithoutPaint();
            if (gap > kMostSecondsWithoutPaint)
                return "the window went " + std::to_string(gap) + " s without paint while the keys arrived";
            return {};
        });
    return Row("keys-2000", failure);
}

ReentryOutcome SaveNameTypedDuringResize(const QString& folder)
{
    const QString typed = QStringLiteral("typed_name");
    const QString expected = QStringLiteral("%1/%2.hdr").arg(folder, typed);
    // With the output path set to folder, the name typed alone is expected to save as
    // folder/typed_name.hdr.
    CProfile::WriteProfileString(ProfileKeys::kDocument, ProfileKeys::kOutPath, folder);
    const std::string failure = DuringResize(
        folder, "big",
        [&](CMainFrame& frame) {
            // Ctrl+S, the name and Return are typed before any save dialog exists. They pass only
            // if they reach it after the resize, in order.
            TypeKey(frame, Qt::Key_S, Qt::ControlModifier);
            for (const QChar c : typed)
                QTest::keyClick(frame.windowHandle(), c.toLatin1());
            TypeKey(frame, Qt::Key_Return);
        },
        [&](CMainFrame&) -> std::string {
            // Waits up to twice the file dialog patience for the saved file to appear.
            QTest::qWaitFor([&] { return QFileInfo::exists(expected); }, kFileDialogPatienceMs * 2);
            return QFileInfo::exists(expected) ? std::string() : "nothing was saved as " + expected.toStdString();
        });
    return Row("save-typed-name", failure);
}
