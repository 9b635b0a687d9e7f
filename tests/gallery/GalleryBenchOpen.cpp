/*
 * Times how long opening a file takes until the main view and both File Properties previews have
 * painted real content. Three PaintClock event filters share one QElapsedTimer, which is started
 * just before OpenDocumentFile. Each filter records the first paint after its content check
 * passes. The event loop then turns in 10 ms slices until all three have reported or 60 s have
 * passed. It prints the view time and the later of the two pane times.
 */
#include "GalleryBenchOpen.h"

#include "app/FileSettingsDlg.h"
#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "app/TonalithView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>

namespace {
// Cap on waiting for the three paints. Once it is passed, the bench fails with exit code 1.
constexpr qint64 kGiveUpMs = 60000;

// Notes the time of the first paint of a widget that shows content, once that paint is done.
class PaintClock : public QObject {
public:
    // The filter stays on the widget for the PaintClock's lifetime. The clock is held by reference
    // and may still be unstarted here.
    PaintClock(QWidget* widget, const QElapsedTimer& clock, std::function<bool()> hasContent)
        : m_clock(clock), m_hasContent(std::move(hasContent))
    {
        widget->installEventFilter(this);
    }
    std::optional<double> Seconds() const { return m_seconds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Paints pass through untouched before clock.start(), after the first recorded one, or
        // while the widget has nothing to show. Returning false lets the widget paint normally.
        if (event->type() != QEvent::Paint || m_seconds || !m_clock.isValid() || !m_hasContent())
            return false;
        // Delivering the event here and then returning true means the widget paints exactly once,
        // and the recorded time includes the drawing.
        watched->event(event);  // the paint itself counts
        m_seconds = double(m_clock.nsecsElapsed()) * 1e-9;
        return true;
    }

private:
    // The timer must outlive this filter. In BenchOpen it is declared before the clocks, so it is
    // destroyed after them.
    const QElapsedTimer& m_clock;
    std::function<bool()> m_hasContent;
    std::optional<double> m_seconds;
};
}  // namespace

int BenchOpen(const QString& file)
{
    QTemporaryDir settings;
    // Settings go to a fresh temporary folder, so values stored by earlier runs don't shape the
    // open. The QTemporaryDir must live for the whole run.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    CTonalithApp app;
    if (!app.InitInstance({QStringLiteral("halvora-gallery")}))
        return 1;
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(1280, 900);
    frame->show();
    // Lets the window's first paints happen. The clock is not valid yet, so the filters ignore
    // them.
    QApplication::processEvents();

    QElapsedTimer clock;
    CTonalithDoc* document = app.GetDocument();
    CFileSettingsDlg* settingsPane = frame->GetFileSettingsDlg();
    PaintClock view(frame->GetView()->viewport(), clock, [document] { return document->m_displayDib.IsValid(); });
    PaintClock slice(&settingsPane->m_slicePreview, clock,
                     [settingsPane] { return settingsPane->m_slicePreview.m_image.HasPixels(); });
    PaintClock tone(&settingsPane->m_tonePreview, clock,
                    [settingsPane] { return settingsPane->m_tonePreview.m_image.HasPixels(); });

    clock.start();
    if (!app.OpenDocumentFile(file)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    while ((!view.Seconds() || !slice.Seconds() || !tone.Seconds()) && clock.elapsed() < kGiveUpMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!view.Seconds() || !slice.Seconds() || !tone.Seconds()) {
        std::fprintf(stderr, "the picture or the pane previews were never painted\n");
        return 1;
    }
    // panes is the later of the two previews. For example, slice 0.8 and tone 1.1 print
    // panes=1.100.
    std::printf("view=%.3f\npanes=%.3f\n", *view.Seconds(), std::max(*slice.Seconds(), *tone.Seconds()));
    frame->close();
    app.ExitInstance(0);
    return 0;
}
