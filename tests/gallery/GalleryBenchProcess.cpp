/*
 * Benchmarks the Tone Mapping dialog's Process command on one Radiance HDR file. SelectMethod
 * finds the method's radio in kMethodClicks, clicks it with the listed modifiers and waits for the
 * render the click starts. ProcessWatch then runs a 10 ms timer. On the first tick where a
 * QFileDialog is the active modal widget, it fills in the output name and accepts the dialog; from
 * then on it tracks the longest gap between ticks. BenchProcess clicks Process, which returns once
 * the file is saved. It checks that the file exists and is not empty before printing the time and
 * worst gap.
 */
#include "GalleryBenchProcess.h"
#include "GalleryToneMap.h"

#include "image/HdrImage.h"
#include "res/Resource.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/engine/ParameterBlocks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// Timer period. Gaps well above it mean the event loop was blocked.
constexpr int kTickMs = 10;

// Links a method number to the radio control to click and the modifier keys held during the click.
struct MethodClick {
    int method;
    int radio;
    Qt::KeyboardModifiers modifiers;
};

// The gradient-domain method has no radio of its own; it is reached by Shift+Ctrl-clicking the
// Human Eye radio. find_if matches on method, so the two entries sharing that radio never clash.
constexpr MethodClick kMethodClicks[] = {
    {METHOD_GRADIENT_DOMAIN, IDC_TM_HUMAN_EYE, Qt::ShiftModifier | Qt::ControlModifier},
    {METHOD_EYE_CATCHING, IDC_TM_EYE_CATCHING, Qt::NoModifier},
    {METHOD_ULTRA_CONTRAST, IDC_TM_ULTRA_CONTRAST, Qt::NoModifier},
    {METHOD_SMOOTH_COMPRESSOR, IDC_TM_SMOOTH_COMPRESSOR, Qt::NoModifier},
    {METHOD_AUTO_ADAPTIVE, IDC_TM_AUTO_ADAPTIVE, Qt::NoModifier},
    {METHOD_PHOTOGRAPHIC, IDC_TM_PHOTOGRAPHIC, Qt::NoModifier},
    {METHOD_HUMAN_EYE, IDC_TM_HUMAN_EYE, Qt::NoModifier},
};

// Clicks the method's radio and waits for the Quick render the click starts.
bool SelectMethod(CToneMapDlg& dialog, int method)
{
    const auto click = std::find_if(std::begin(kMethodClicks), std::end(kMethodClicks),
                                    [method](const MethodClick& c) { return c.method == method; });
    // An unknown method, or a radio the dialog lacks, gives false, and BenchProcess exits with
    // code 2.
    QWidget* radio = click == std::end(kMethodClicks) ? nullptr : dialog.GetSkinControl(click->radio);
    if (!radio)
        return false;
    int finished = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&dialog, &CToneMapDlg::RenderFinished, [&finished](int) { ++finished; });
    QTest::mouseClick(radio, Qt::LeftButton, click->modifiers);
    // There is no time limit here. The loop returns only after at least one RenderFinished has
    // arrived.
    while (finished == 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(counting);
    // Success means the dialog's method now equals the one asked for, not merely that a render
    // ran.
    return dialog.m_nMethod == method;
}

// The event loop's turns as a 10 ms timer sees them, and the save dialog answered with a name.
class ProcessWatch : public QObject {
public:
    // The timer starts before the click, so its ticks also fire inside the save dialog's own modal
    // event loop.
    explicit ProcessWatch(const QString& output) : m_output(output)
    {
        connect(&m_timer, &QTimer::timeout, this, &ProcessWatch::Tick);
        m_timer.start(kTickMs);
        m_clock.start();
        m_lastTurn = m_clock.nsecsElapsed();
    }
    // From the name given to now, and the longest gap since then including the last one.
    double Seconds() const { return double(m_clock.nsecsElapsed() - m_named) * 1e-9; }
    double MaxGap() const { return double(std::max(m_maxGap, m_clock.nsecsElapsed() - m_lastTurn)) * 1e-9; }
    bool Named() const { return m_named > 0; }

private:
    void Tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        // Gaps before the name is given are not counted, so the time spent reaching the save
        // dialog is left out.
        if (Named())
            m_maxGap = std::max(m_maxGap, now - m_lastTurn);
        m_lastTurn = now;
        // This happens only once. After it, Named() is true, and m_lastTurn is reset, so the first
        // counted gap starts at the naming.
        if (auto* save = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); save && !Named()) {
            save->selectFile(m_output);
            m_named = m_lastTurn = m_clock.nsecsElapsed();
            static_cast<QDialog*>(save)->accept();  // the file dialog's own accept, as its Save button
        }
    }

    QString m_output;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTurn = 0;
    qint64 m_named = 0;
    qint64 m_maxGap = 0;
};
}  // namespace

int BenchProcess(const QString& hdrPath, int method, bool sixteenBit)
{
    QTemporaryDir settings;
    QTemporaryDir outputFolder;
    // Both folders must exist: one holds the settings, the other receives the output file.
    if (!settings.isValid() || !outputFolder.isValid()) {
        std::fprintf(stderr, "halvora-gallery: cannot make a temporary folder\n");
        return 1;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    CHdrImage source;
    // A nonzero result from ReadRadiance means the file could not be read.
    if (source.ReadRadiance(hdrPath.toStdString()) != 0) {
        std::fprintf(stderr, "halvora-gallery: %s: cannot read the HDR file\n", qPrintable(hdrPath));
        return 1;
    }
    std::unique_ptr<CToneMapDlg> dialog = OpenToneMapDialog(source);
    if (!SelectMethod(*dialog, method)) {
        std::fprintf(stderr, "halvora-gallery: method %d cannot be selected\n", method);
        return 2;
    }
    const QString output = outputFolder.filePath(sixteenBit ? QStringLiteral("process.tiff") : QStringLiteral("process.jpg"));
    // If Process is not a button, nothing is clicked, Named() stays false and the bench exits with
    // code 1.
    auto* process = qobject_cast<QAbstractButton*>(dialog->GetSkinControl(IDOK));
    ProcessWatch watch(output);
    if (process)
        process->click();  // returns once the picture is saved
    const QFileInfo written(output);
    // Fails if the save dialog was never answered, or if the file is missing or empty.
    if (!watch.Named() || !written.exists() || written.size() == 0) {
        std::fprintf(stderr, "halvora-gallery: Process wrote no %s\n", qPrintable(output));
        return 1;
    }
    std::printf("seconds=%.3f\nmax_gap=%.3f\n", watch.Seconds(), watch.MaxGap());
    dialog->DestroyWindow();
    return 0;
}
