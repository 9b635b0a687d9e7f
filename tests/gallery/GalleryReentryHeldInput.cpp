#include "GalleryReentryHeldInput.h"

#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Parallel.h"
#include "platform/base/ProgressPulse.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/batch/BatchItemFile.h"
#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/ExportTypeDlg.h"
#include "tonemap/dialog/NewBatchSetDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "ui/SkinMessageBox.h"
#include "ui/TaskProgressDlg.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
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
    // Where Process saves and the folder a new batch set goes to, as the user would answer.
    QString m_outputPath;
    QString m_batchFolder;

protected:
    bool OpenWithDesktop(const QString&) override { return true; }
    QString AskOutputPath() override { return m_outputPath; }
    int RunExportTypeDialog(CExportTypeDlg&) override { return IDOK; }
    int RunNewBatchSetDialog(CNewBatchSetDlg& dialog) override
    {
        if (m_batchFolder.isEmpty())
            return IDCANCEL;
        dialog.m_strFolder = m_batchFolder;
        dialog.m_strName = QStringLiteral("S");
        return IDOK;
    }
};

// A left click as the window system delivers it, at a point of control (its centre by default).
void ClickThroughWindow(QWidget& control, std::optional<QPoint> at = std::nullopt)
{
    QWidget* top = control.window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control.mapTo(top, at.value_or(control.rect().center())));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void MakeSmallPicture(CHdrImage& image)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(kWidth) * kHeight * 4);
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

// A stored slot recalled and Add to Batch clicked during a render: the item holds the slot's
// settings, as it would live, where the recall's posted notification acts before the click.
ReentryOutcome MemorySlotThenAddToBatch(CHdrImage& picture)
{
    QTemporaryDir folder;
    RowDialog dialog(picture);
    dialog.m_batchFolder = folder.path() + QLatin1Char('/');
    CMemoryBar& bar = dialog.m_memoryBar;
    const QPoint firstSlot(3, 3);
    QTest::mouseClick(&bar, Qt::RightButton, {}, firstSlot);
    RowDialog::Settle();
    const int slotMethod = dialog.m_nMethod;
    const int otherMethod = slotMethod == METHOD_ULTRA_CONTRAST ? IDC_TM_EYE_CATCHING : IDC_TM_ULTRA_CONTRAST;
    QTest::mouseClick(dialog.GetSkinControl(otherMethod), Qt::LeftButton);
    RowDialog::Settle();
    if (dialog.m_nMethod == slotMethod)
        return Row("quick", "memory-then-add-to-batch", false, "the method was never changed away from the slot's");
    QWidget* add = dialog.GetSkinControl(IDC_TM_ADD_TO_BATCH);
    dialog.RendersAfter(IDC_TM_QUICK, [&] {
        ClickThroughWindow(bar, firstSlot);
        ClickThroughWindow(*add);
    });
    BatchItemRecord item;
    std::string reason;
    const bool added = dialog.m_pBatchPanel && dialog.m_pBatchPanel->m_itemPaths.size() == 1 &&
                       ReadBatchItemFile(dialog.m_pBatchPanel->m_itemPaths.front().toStdString(), item, reason);
    if (!added)
        return Row("quick", "memory-then-add-to-batch", false, "no batch item was added " + reason);
    return Row("quick", "memory-then-add-to-batch", item.settings.method == slotMethod,
               "the item holds method " + std::to_string(item.settings.method) + ", the slot's is " +
                   std::to_string(slotMethod));
}

// What Process leaves after a row slider is dragged through the window, live or during a render.
struct ProcessAfterDrag {
    bool moved = false;
    QByteArray saved;
    bool openSavedShown = false;  // "Open Saved Image", which a render after Process hides again
};

ProcessAfterDrag ProcessAfterSliderDrag(CHdrImage& picture, const QString& path, bool duringRender)
{
    RowDialog dialog(picture);
    dialog.m_outputPath = path;
    QWidget* slider = dialog.GetSkinControl(IDC_TM_ROW1_SLIDER);
    QWidget* process = dialog.GetSkinControl(IDOK);
    const int before = dialog.GetSliderPos(IDC_TM_ROW1_SLIDER);
    const auto act = [&] {
        QWindow* window = dialog.windowHandle();
        const int y = slider->height() / 2;
        const QPoint from = slider->mapTo(&dialog, QPoint(slider->width() / 4, y));
        const QPoint to = slider->mapTo(&dialog, QPoint(slider->width() * 3 / 4, y));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        if (!duringRender)
            RowDialog::Settle();  // live, the slider's notifications act before the next click
        ClickThroughWindow(*process);
    };
    if (duringRender)
        dialog.RendersAfter(IDC_TM_QUICK, act);
    else
        act();
    RowDialog::Settle();
    const QWidget* openSaved = dialog.GetSkinControl(IDC_TM_OPEN_SAVED);
    return {dialog.GetSliderPos(IDC_TM_ROW1_SLIDER) != before, ReadAll(path), openSaved && openSaved->isVisible()};
}

// A slider moved and Process clicked during a render: Process saves the moved value's picture,
// after the slider's own render, as live.
ReentryOutcome SliderThenProcess(CHdrImage& picture)
{
    QTemporaryDir folder;
    const ProcessAfterDrag live = ProcessAfterSliderDrag(picture, folder.filePath(QStringLiteral("live.bmp")), false);
    const ProcessAfterDrag held = ProcessAfterSliderDrag(picture, folder.filePath(QStringLiteral("held.bmp")), true);
    const char* action = "slider-then-process";
    if (!live.moved || live.saved.isEmpty() || !live.openSavedShown)
        return Row("quick", action, false, "live, the slider did not move or Process saved nothing");
    if (!held.moved)
        return Row("quick", action, false, "the slider's move was lost");
    if (held.saved != live.saved)
        return Row("quick", action, false, "Process saved another picture than the moved slider's");
    return Row("quick", action, held.openSavedShown, "the slider's render came after Process and hid its result");
}

// The window manager's close of the dialog during a batch run, which ends in its "Finished"
// box: the close waits for the box, then closes the dialog.
ReentryOutcome CloseThroughFinishedBox(CHdrImage& picture)
{
    constexpr int kOkAfterMs = 300;
    QTemporaryDir folder;
    RowDialog dialog(picture);
    if (!ListBatchSetOfItems(dialog, folder.path() + QLatin1Char('/'), 2))
        return Row("batch", "close-through-finished", false, "the batch set could not be listed");
    bool finished = false;
    bool openUnderTheBox = false;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const std::string& text, unsigned type) {
        if (text.rfind("Finished", 0) != 0)
            return AnswerProgramMessages(text, type);
        finished = true;
        CSkinMessageBox box(&dialog, QString::fromStdString(text), QString(), type, 0);
        QTimer::singleShot(kOkAfterMs, &box, [&] {
            openUnderTheBox = dialog.isVisible();
            box.done(IDOK);
        });
        return box.DoModal();
    });
    CLongWork::SetPumpHookForTests([&dialog](int pump) {
        if (pump != 1)
            return;
        QCloseEvent close;  // from the window manager, as Qt hands it on
        QCoreApplication::sendEvent(dialog.windowHandle(), &close);
    });
    QTest::mouseClick(dialog.m_pBatchPanel->GetSkinControl(IDC_BP_PROCESS), Qt::LeftButton);
    CLongWork::SetPumpHookForTests({});
    QTest::qWaitFor([&] { return !dialog.isVisible(); }, 3000);
    SetMessageBoxHandler(previous);
    if (!finished)
        return Row("batch", "close-through-finished", false, "the run never showed its Finished box");
    if (!openUnderTheBox)
        return Row("batch", "close-through-finished", false, "the dialog closed under its Finished box");
    return Row("batch", "close-through-finished", !dialog.isVisible(), "the held close was lost");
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
    for (auto row : {SliderKeys, WheelTurns, PreviewClicks, ClickInADialogHeldInputOpened,
                     MemorySlotThenAddToBatch, SliderThenProcess, CloseThroughFinishedBox, WorksOutOfOrder}) {
        outcomes.push_back(row(picture));
        report(outcomes.back());
    }
    SetWorkerThreadCount(threads);
    SetPulseBandLengthForTests(0);
    return outcomes;
}
