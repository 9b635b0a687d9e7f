/*
 * Times how long each file takes to show in two places, the open dialog's preview and the Create
 * HDR dialog's list, and how long the event loop stalls meanwhile. GapWatch runs a 10 ms timer and
 * keeps the longest interval between its ticks. For each file, BenchPreview restarts the watch and
 * selects the file in the open dialog. RunUntil waits until that preview stops loading. The file
 * is then added to the create dialog and selected, and the bench waits until its thumbnail has
 * been read. PrepareBenchPreview runs before either dialog is built.
 */
#include "GalleryBenchPreview.h"

#include "create/dialog/CreateHdrDlg.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "res/Resource.h"
#include "ui/PrevFileDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// Timer period. A gap well above 10 ms means the event loop was blocked for that long.
constexpr int kTickMs = 10;
// Cap for each wait in RunUntil, measured from the last Restart, so it applies per file.
constexpr qint64 kGiveUpMs = 120000;

// The event loop's turns as a 10 ms timer sees them.
class GapWatch : public QObject {
public:
    GapWatch()
    {
        // Each timeout records the time since the previous one. A 250 ms gap means the loop did
        // not turn for about 250 ms.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_maxGap = std::max(m_maxGap, now - m_lastTurn);
            m_lastTurn = now;
        });
        m_timer.start(kTickMs);
        m_clock.start();
    }
    void Restart()
    {
        m_clock.restart();
        // Zero matches the restarted clock, so the first tick measures from Restart.
        m_lastTurn = 0;
        m_maxGap = 0;
    }
    double Seconds() const { return double(m_clock.nsecsElapsed()) * 1e-9; }
    // The longest pause since Restart, the one still running included.
    double MaxGap() const { return double(std::max(m_maxGap, m_clock.nsecsElapsed() - m_lastTurn)) * 1e-9; }
    qint64 Elapsed() const { return m_clock.elapsed(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTurn = 0;
    qint64 m_maxGap = 0;
};

// Blocks in processEvents until an event arrives. The 10 ms timer ensures at least one per tick,
// so the condition is rechecked often. Returns whether shown() became true.
bool RunUntil(const GapWatch& watch, const std::function<bool()>& shown)
{
    while (!shown() && watch.Elapsed() < kGiveUpMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return shown();
}
}  // namespace

void PrepareBenchPreview(const QTemporaryDir& settings)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // Message boxes print their text and return the default answer, so no modal box halts the run.
    SetMessageBoxHandler([](const std::string& text, unsigned type) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return DefaultMessageBoxAnswer(type);
    });
    CPrevFileDlg::SetPreviewOn(true);
}

int BenchPreview(const QStringList& files)
{
    QTemporaryDir settings;
    PrepareBenchPreview(settings);
    // Each selection is timed alone: the simulator does not read every thumbnail meanwhile.
    CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kAutoUpNew, 0);
    CPrevFileDlg open(true);
    open.show();
    CCreateHdrDlg create;
    if (!create.Create(IDD_CREATE_HDR, nullptr))
        return 1;
    create.show();
    // Both windows painted and the folder listed before the first selection.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Built after settling, so its timer and clock start only now.
    GapWatch watch;

    double worstGap = 0.0;
    int shownCount = 0;
    for (int i = 0; i < files.size(); ++i) {
        watch.Restart();
        open.OnFileNameChange(files[i]);
        const bool inOpen = RunUntil(watch, [&open] { return !open.m_preview.IsLoading(); });
        // OK in the open dialog hands the file to the list, which shows it once selected.
        create.AddImages({files[i]});
        // Selecting row i and reading m_entries[i] rely on exactly one entry per file added so
        // far, in order.
        create.m_list.SetCurSel(i);
        const ExposureEntry& entry = *create.m_entries[std::size_t(i)];
        const bool inCreate = RunUntil(watch, [&create, &entry] {
            // Done when the dialog's selection is this entry and its thumbnail has been read.
            return create.m_pSelected == &entry && entry.thumbnailRead;
        });
        QApplication::processEvents();  // the pictures' paint
        const double seconds = watch.Seconds(), gap = watch.MaxGap();
        // "picture" needs a picture outcome in the open preview and no noThumbnail flag on the
        // entry. It does not depend on whether the waits timed out.
        const bool picture = open.m_preview.m_outcome == CThumbnailLoader::THUMB_PICTURE && !entry.noThumbnail;
        worstGap = std::max(worstGap, gap);
        // Counts files for which both waits ended before the cap, whatever they showed.
        shownCount += inOpen && inCreate ? 1 : 0;
        std::printf("preview file=%s seconds=%.3f max_gap=%.3f shown=%s\n", qPrintable(files[i]), seconds, gap,
                    picture ? "picture" : "none");
        std::fflush(stdout);
    }
    std::printf("previews=%d worst_gap=%.3f\n", int(files.size()), worstGap);
    create.DestroyWindow();
    // 0 only when every file was shown in both dialogs. An empty list also gives 0.
    return shownCount == files.size() ? 0 : 1;
}
