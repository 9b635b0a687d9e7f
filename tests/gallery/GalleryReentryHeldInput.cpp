#include "GalleryReentryHeldInput.h"

#include "image/HdrImage.h"
#include "platform/base/Parallel.h"
#include "platform/base/ProgressPulse.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "ui/TaskProgressDlg.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QTest>
#include <QWheelEvent>

#include <cstdint>
#include <memory>
#include <optional>

namespace {
constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kPulseBand = 8;
constexpr int kSettleTurns = 20;
constexpr int kKeyTaps = 5;
constexpr int kWheelTurns = 1000;

// The dialog over a small picture; Full's picture opens in no other program.
class RowDialog : public CToneMapDlg {
public:
    explicit RowDialog(CHdrImage& source)
    {
        m_pSourceHdr = &source;
        Create(IDD_TONEMAP, nullptr);
        KillTimer(0);
        connect(this, &CToneMapDlg::RenderFinished, this, [this](int) { ++m_renders; });
        Settle();
    }
    ~RowDialog() override { DestroyWindow(); }

    static void Settle()
    {
        for (int i = 0; i < kSettleTurns; ++i)
            QApplication::processEvents();
    }
    // Runs a render with during() at its first pump; the renders that follow it, once settled.
    int RendersAfter(int button, const std::function<void()>& during, const std::function<void()>& after = {})
    {
        CLongWork::SetPumpHookForTests([&](int pump) {
            if (pump == 1)
                during();
        });
        QTest::mouseClick(GetSkinControl(button), Qt::LeftButton);
        CLongWork::SetPumpHookForTests({});
        const int first = m_renders;
        if (after)
            after();
        Settle();
        return m_renders - first;
    }

    int m_renders = 0;

protected:
    bool OpenWithDesktop(const QString&) override { return true; }
};

void MakeSmallPicture(CHdrImage& image)
{
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[std::size_t(kWidth) * kHeight * 4]);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        std::uint8_t* p = pixels.get() + std::size_t(i) * 4;
        p[0] = std::uint8_t(128 + i % 128);
        p[1] = std::uint8_t(128 + (i / kWidth) % 128);
        p[2] = std::uint8_t(128 + (i * 7) % 128);
        p[3] = std::uint8_t(126 + i % 5);
    }
    image.AdoptPixels(std::move(pixels), kWidth, kHeight);
}

// Counts the wheel events that reach a widget and sums their turns.
class WheelCount : public QObject {
public:
    explicit WheelCount(QObject* target) { target->installEventFilter(this); }
    int events = 0;
    int angle = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            ++events;
            angle += static_cast<QWheelEvent*>(event)->angleDelta().y();
        }
        return false;
    }
};

ReentryOutcome Row(const char* work, const char* action, bool passed, const std::string& detail)
{
    return {work, action, "first", passed, passed ? std::string() : detail};
}

ReentryOutcome SliderKeys(CHdrImage& picture)
{
    RowDialog dialog(picture);
    QWidget* slider = dialog.GetSkinControl(IDC_TM_ROW1_SLIDER);
    const int renders = dialog.RendersAfter(IDC_TM_QUICK, [slider] {
        for (int i = 0; i < kKeyTaps; ++i)
            QTest::keyClick(slider, Qt::Key_Right);
    });
    // Each held tap acts as it would live, its notification (and render) before the next tap.
    return Row("quick", "slider-keys", renders >= 1 && renders <= kKeyTaps,
               std::to_string(renders) + " renders after five key taps, live one a tap at most");
}

ReentryOutcome WheelTurns(CHdrImage& picture)
{
    RowDialog dialog(picture);
    WheelCount count(&dialog);
    dialog.RendersAfter(IDC_TM_QUICK, [&dialog] {
        const QPointF at(dialog.width() / 2.0, dialog.height() / 2.0);
        for (int i = 0; i < kWheelTurns; ++i) {
            QWheelEvent wheel(at, dialog.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&dialog, &wheel);
        }
    });
    return Row("quick", "wheel-1000", count.events == 1 && count.angle == kWheelTurns * 120,
               std::to_string(count.events) + " wheel events with " + std::to_string(count.angle) + " in all");
}

ReentryOutcome PreviewClicks(CHdrImage& picture)
{
    RowDialog dialog(picture);
    dialog.OnQuick();
    QWidget* preview = &dialog.m_preview;
    dialog.RendersAfter(IDC_TM_FULL, [preview] {
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(20, 20));
    });
    const std::size_t samples = dialog.m_samples.size();
    return Row("full", "preview-clicks", samples == 1, std::to_string(samples) + " samples from two clicks");
}

// Through the window system, as the user's mouse: the press is held, the release comes once
// the held press was delivered.
ReentryOutcome PressReleasedAfter(CHdrImage& picture)
{
    RowDialog dialog(picture);
    QWidget* quick = dialog.GetSkinControl(IDC_TM_QUICK);
    QWindow* window = dialog.windowHandle();
    const QPoint at = quick->mapTo(&dialog, quick->rect().center());
    const int renders = dialog.RendersAfter(
        IDC_TM_QUICK, [window, at] { QTest::mousePress(window, Qt::LeftButton, {}, at); },
        [window, at] {
            RowDialog::Settle();
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        });
    return Row("quick", "press-release-after", renders == 1,
               std::to_string(renders) + " renders from a click pressed during the work");
}

// A click held during the work opens a dialog; a click in that dialog during its own render
// acts when that render ends, while the dialog is open.
ReentryOutcome ClickInADialogHeldInputOpened(CHdrImage& picture)
{
    RowDialog dialog(picture);
    QDialog opened(&dialog);
    QPushButton inside(&opened);
    inside.setGeometry(4, 4, 60, 24);
    bool acted = false;
    QObject::connect(&inside, &QPushButton::clicked, &opened, [&] {
        acted = true;
        opened.accept();
    });
    QPushButton opener(&dialog);
    opener.setGeometry(0, 0, 8, 8);
    QObject::connect(&opener, &QPushButton::clicked, &dialog, [&] {
        QTimer::singleShot(0, &opened, [&] {
            // The dialog's render, with a click on it meanwhile.
            const CLongWork render;
            CLongWork::SetPumpHookForTests([&](int) { QTest::mouseClick(&inside, Qt::LeftButton); });
            CLongWork::PumpMessages();
            CLongWork::SetPumpHookForTests({});
        });
        QTimer::singleShot(3000, &opened, [&] { opened.reject(); });  // when the click was lost
        opened.exec();
    });
    opener.show();
    dialog.RendersAfter(IDC_TM_QUICK, [&] { QTest::mouseClick(&opener, Qt::LeftButton); });
    return Row("quick", "click-in-dialog-held-input-opened", acted, "the click in the opened dialog was lost");
}

// As the batch run: its own work begins, then its progress window's; its own ends first.
ReentryOutcome WorksOutOfOrder(CHdrImage& picture)
{
    RowDialog dialog(picture);
    std::optional<CLongWork> run(std::in_place);
    CTaskProgressDlg progress(QStringLiteral("Batch"));
    progress.Create(&dialog);
    run.reset();
    CLongWork::SetPumpHookForTests([&progress](int) { QTest::mouseClick(progress.GetSkinControl(IDCANCEL), Qt::LeftButton); });
    const bool cancelled = progress.CheckCancel();
    CLongWork::SetPumpHookForTests({});
    progress.DestroyWindow();
    return Row("batch", "works-out-of-order", cancelled, "the running work's Cancel was held");
}
}  // namespace

std::vector<ReentryOutcome> RunHeldInputRows(const std::function<void(const ReentryOutcome&)>& report)
{
    SetPulseBandLengthForTests(kPulseBand);
    const int threads = GetWorkerThreadCount();
    SetWorkerThreadCount(1);
    CHdrImage picture;
    MakeSmallPicture(picture);
    std::vector<ReentryOutcome> outcomes;
    for (auto row : {SliderKeys, WheelTurns, PreviewClicks, PressReleasedAfter, ClickInADialogHeldInputOpened,
                     WorksOutOfOrder}) {
        outcomes.push_back(row(picture));
        report(outcomes.back());
    }
    SetWorkerThreadCount(threads);
    SetPulseBandLengthForTests(0);
    return outcomes;
}
