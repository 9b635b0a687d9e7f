#include "GalleryBenchPreviewFlood.h"
#include "GalleryBenchPreview.h"

#include "GalleryProcessUsage.h"

#include "platform/base/ReaderProcess.h"
#include "platform/qt/ReadBeside.h"
#include "ui/PrevFileDlg.h"

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
constexpr qint64 kApartMs = 50;
constexpr qint64 kGiveUpMs = 180000;
// The work is over once every read has ended and nothing has spent CPU for this long.
constexpr qint64 kQuietMs = 500;
constexpr double kQuietCpuSeconds = 0.02;

// Sleeps in the event loop, as a window between keystrokes does: no CPU of its own.
void TurnEventLoopFor(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

bool TurnEventLoopUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kGiveUpMs)
        TurnEventLoopFor(2);
    return done();
}

// Waits until no read runs and the program and its descendants stay idle for a while; the
// CPU they spent by then.
double CpuWhenQuiet()
{
    ProcessUsage last = CurrentProcessUsage();
    QElapsedTimer clock, quiet;
    clock.start();
    quiet.start();
    while (clock.elapsed() < kGiveUpMs) {
        TurnEventLoopFor(100);
        const ProcessUsage now = CurrentProcessUsage();
        if (CReadBeside::RunningReads() > 0 || now.cpuSeconds - last.cpuSeconds > kQuietCpuSeconds)
            quiet.restart();
        last = now;
        if (quiet.elapsed() >= kQuietMs)
            break;
    }
    return last.cpuSeconds;
}

// A peak between two samples still shows in the largest single process's own high-water mark.
double LargestSinglePeakMb()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return double(std::max(self.ru_maxrss, children.ru_maxrss)) / 1024.0;  // kB
}
}  // namespace

int BenchPreviewFlood(const QStringList& arguments)
{
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: halvora-gallery --bench-preview-flood FILE... LAST\n");
        return 2;
    }
    const QStringList passed = arguments.mid(0, arguments.size() - 1);
    const QString last = arguments.last();
    CReaderProcess::KeepOneAhead();  // as the program does
    CReaderProcess::StartAhead();
    QTemporaryDir settings;
    PrepareBenchPreview(settings);
    CPrevFileDlg open(true);
    open.show();
    TurnEventLoopFor(500);  // painted and the folder listed before the first selection

    CPeakMemorySampler peak;
    for (const QString& file : passed) {
        open.OnFileNameChange(file);
        TurnEventLoopFor(kApartMs);
    }
    bool shown = false;
    const QMetaObject::Connection shows =
        QObject::connect(&open.m_preview, &CThumbnailStatic::Loaded, [&shown] { shown = true; });
    QElapsedTimer clock;
    clock.start();
    open.OnFileNameChange(last);
    TurnEventLoopUntil([&shown] { return shown; });
    const double lastShown = double(clock.nsecsElapsed()) * 1e-9;
    QObject::disconnect(shows);
    const double cpuAtShown = CurrentProcessUsage().cpuSeconds;
    const double cpuAfter = CpuWhenQuiet() - cpuAtShown;
    const double peakMb = std::max(peak.PeakMb(), LargestSinglePeakMb());

    std::printf("flood files=%d last_shown=%.3f cpu_after=%.3f peak_mb=%.0f\n", int(passed.size()), lastShown,
                cpuAfter, peakMb);
    std::fflush(stdout);
    return shown ? 0 : 1;
}
