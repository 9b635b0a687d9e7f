/*
 * Times long works in the whole program: resizing, sharpening, creating from a bracket, a 96 MP
 * merge, closing Tone Mapping after a resize, and a batch run. Each work gets a fresh Session,
 * which starts the application on a 6000 x 4000 pattern picture, triggers one command and answers
 * every modal window from a driver timer. The answer that plays the user's final OK starts a
 * GapWatch. The watch stops once no long work is active and the loop has settled, and reports the
 * seconds taken and the longest pause between event-loop turns.
 */
#include "GalleryBenchLongWork.h"

#include "ReentryTable.h"
#include "../create/core/BracketFixtures.h"

#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "create/dialog/CreateHdrDlg.h"
#include "create/dialog/ResizeHdrDlg.h"
#include "create/dialog/SharpenHdrDlg.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"
#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/ExportTypeDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "ui/SkinButton.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kResizedWidth = 12000;
// The big bracket: 96 MP frames, the scene drawn at an eighth of the size and enlarged, as the
// camera curve at every pixel would take minutes.
constexpr int kBigWidth = 12000;
constexpr int kBigHeight = 8000;
// The 12000 x 8000 frames come from a 1500 x 1000 scene.
constexpr int kBigEnlargement = 8;
constexpr int kBatchItems = 2;
// Five exposures two EVs apart; file names add 4, so -4 becomes 0 and no minus sign appears.
const int kBracketEvs[] = {-4, -2, 0, 2, 4};
constexpr int kTickMs = 10;
constexpr int kDriveMs = 5;
// Event passes Settle makes to let posted work run out.
constexpr int kReadyTurns = 20;

// The event loop's turns as a timer outside every window sees them (long work holds none of it).
class GapWatch : public QObject {
public:
    // The timer fires every 10 ms while the loop turns; a work that blocks the loop shows up as a
    // long gap between firings.
    GapWatch()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Turn(); });
        m_timer.start(kTickMs);
        m_clock.start();
    }
    void Start()
    {
        // The last turn is set to now so time before Start never counts as a gap.
        m_started = m_lastTurn = m_clock.nsecsElapsed();
        m_maxGap = 0;
        m_running = true;
    }
    void Stop()
    {
        // A Turn at Stop counts a gap that is still open at the end.
        Turn();
        m_stopped = m_clock.nsecsElapsed();
        m_running = false;
    }
    // Any Start after construction leaves a positive time, so this tells whether Start was called.
    bool Started() const { return m_started > 0; }
    double Seconds() const { return double(m_stopped - m_started) * 1e-9; }
    double MaxGap() const { return double(m_maxGap) * 1e-9; }

private:
    void Turn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_running)
            m_maxGap = std::max(m_maxGap, now - m_lastTurn);
        m_lastTurn = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_started = 0;
    qint64 m_stopped = 0;
    qint64 m_lastTurn = 0;
    qint64 m_maxGap = 0;
    bool m_running = false;
};

class BenchApp : public CTonalithApp {
protected:
    // Reports success without opening anything.
    bool OpenDocumentWithDesktop(const QString&) override { return true; }
    // Left empty so the handler BenchLongWork installs stays in place for every session.
    void InstallMessageBoxHandler() override {}
};

void Click(QWidget* dialog, int id)
{
    // Does nothing unless the window is a skin dialog with that control.
    if (auto* skin = qobject_cast<CSkinDialog*>(dialog); skin && skin->GetSkinControl(id))
        QTest::mouseClick(skin->GetSkinControl(id), Qt::LeftButton);
}

// Outside the driver's tick: what the click starts runs its own loops, where the driver answers.
void ClickLater(QWidget* dialog, int id)
{
    // The window is the timer's context, so the click is dropped if the window is gone first.
    QTimer::singleShot(0, dialog, [dialog, id] { Click(dialog, id); });
}

struct WorkResult {
    bool done = false;
    double seconds = 0.0;
    double maxGap = 0.0;
};

// Timer 0 not pending and no render running; the answers act on Tone Mapping only then.
bool IsIdle(CToneMapDlg& tone) { return !tone.IsTimerRunning(0) && !tone.IsRendering(); }

// One work: the program on a picture, a command, every window it opens answered by answer().
class Session : public QObject {
public:
    explicit Session(const QString& picture)
    {
        QStringList arguments{QStringLiteral("halvora-hdr")};
        if (!picture.isEmpty())
            arguments << picture;
        // Without a picture only the program name is passed; on failure m_ok stays false, Run
        // returns false and the destructor leaves the application alone.
        m_ok = m_app.InitInstance(arguments);
        if (!m_ok)
            return;
        Frame()->resize(1280, 900);
        Frame()->show();
        Settle();
        // Connected here but started only by Run.
        connect(&m_driver, &QTimer::timeout, this, [this] { Drive(); });
    }
    ~Session() override
    {
        m_driver.stop();
        if (m_ok) {
            Frame()->close();
            m_app.ExitInstance(0);
        }
    }

    // Runs the command; the answers start the watch at the moment the user starts the work.
    bool Run(int command, std::function<void(QWidget* modal)> answer)
    {
        if (!m_ok)
            return false;
        m_answer = std::move(answer);
        // Started before the action, because the action runs modal loops of its own and the driver
        // has to tick inside them.
        m_driver.start(kDriveMs);
        if (QAction* action = Frame()->GetCommandAction(command))
            action->trigger();
        // Ready again: no work left, and what it posted for after it done.
        while (CLongWork::IsActive())
            QApplication::processEvents();
        Settle();
        m_watch.Stop();
        m_driver.stop();
        // False when no answer started the watch, so Result then reports the work as not done.
        return m_watch.Started();
    }

    GapWatch& Watch() { return m_watch; }
    WorkResult Result(bool done) const { return {done, m_watch.Seconds(), m_watch.MaxGap()}; }
    CTonalithDoc& Document() { return *m_app.GetDocument(); }

private:
    CMainFrame* Frame() { return m_app.GetMainFrame(); }
    static void Settle()
    {
        for (int i = 0; i < kReadyTurns; ++i)
            QApplication::processEvents();
    }

    void Drive()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal window is left alone while a long work is active and answered on a later tick.
        if (modal && !CLongWork::IsActive())
            m_answer(modal);
    }

    BenchApp m_app;
    bool m_ok = false;
    QTimer m_driver;
    GapWatch m_watch;
    std::function<void(QWidget*)> m_answer;
};

// Each pixel of the scene drawn at 1 / enlargement of the size becomes a square of pixels.
std::vector<std::uint8_t> BracketFrame(int width, int height, int enlargement, int ev)
{
    const int sceneWidth = width / enlargement, sceneHeight = height / enlargement;
    const std::vector<std::uint8_t> scene = bracket::CameraPixels(sceneWidth, sceneHeight, std::pow(2.0, ev));
    if (enlargement == 1)
        return scene;
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // std::min keeps the source row inside the scene when the size does not divide evenly;
        // otherwise y = 7999 at 8 reads row 999 of the 1000-row scene.
        const std::uint8_t* in = scene.data() + std::size_t(std::min(y / enlargement, sceneHeight - 1)) * sceneWidth * 3;
        std::uint8_t* out = rgb.data() + std::size_t(y) * width * 3;
        for (int x = 0; x < width; ++x)
            std::memcpy(out + std::size_t(x) * 3, in + std::size_t(std::min(x / enlargement, sceneWidth - 1)) * 3, 3);
    }
    return rgb;
}

QStringList WriteBracket(const QString& folder, int width, int height, int enlargement)
{
    QStringList paths;
    for (int ev : kBracketEvs) {
        // EV -4 at width 6000 is written as frame6000-0.jpg.
        const QString path = QStringLiteral("%1/frame%2-%3.jpg").arg(folder).arg(width).arg(ev + 4);
        // Any failed write returns an empty list, which CreateFromBracket reports as not done.
        if (!bracket::WriteJpeg(path.toStdString(), BracketFrame(width, height, enlargement, ev), width, height,
                                std::pair{ev * 3, 3}))
            return {};
        paths << path;
    }
    return paths;
}

// Answers a Resize HDR dialog: 12000 wide, Bi-Cubic, OK; the watch starts with OK.
bool AnswerResize(QWidget* modal, GapWatch& watch)
{
    auto* resize = qobject_cast<CResizeHdrDlg*>(modal);
    if (!resize)
        return false;
    TypeResizeWidth(*resize, kResizedWidth);
    Click(resize, IDC_RESIZE_BICUBIC);
    // Started just before OK, so the time counts from the user's go-ahead.
    watch.Start();
    Click(resize, IDOK);
    return true;
}

// Process's export choice and anything else the program asks on the way.
void AnswerOther(QWidget* modal)
{
    if (auto* type = qobject_cast<CExportTypeDlg*>(modal))
        Click(type, IDOK);
    else
        modal->close();
}

WorkResult ResizeHdr(const QString& picture, const QString&)
{
    Session session(picture);
    const bool ran = session.Run(ID_RESIZE_HDR, [&](QWidget* modal) {
        if (!AnswerResize(modal, session.Watch()))
            AnswerOther(modal);
    });
    // Done only if the document is 12000 wide afterwards.
    return session.Result(ran && session.Document().m_hdr.GetWidth() == kResizedWidth);
}

WorkResult SharpenHdr(const QString& picture, const QString&)
{
    Session session(picture);
    bool pressed = false;
    const bool ran = session.Run(ID_SHARPEN_HDR, [&](QWidget* modal) {
        auto* sharpen = qobject_cast<CSharpenHdrDlg*>(modal);
        // pressed makes a second Sharpen window be closed instead of pressed again.
        if (!sharpen || pressed)
            return AnswerOther(modal);
        pressed = true;
        session.Watch().Start();
        Click(sharpen, IDOK);
    });
    // Done if the document was changed.
    return session.Result(ran && session.Document().IsModified());
}

// Create New HDRI on the bracket, merged at once; the watch starts with OK in the create dialog.
WorkResult CreateFromBracket(const QStringList& frames, int width)
{
    if (frames.isEmpty())
        return {};
    Session session{QString()};
    bool pressed = false;
    const bool ran = session.Run(ID_CREATE_NEW_HDRI, [&](QWidget* modal) {
        auto* create = qobject_cast<CCreateHdrDlg*>(modal);
        if (!create || pressed)
            return AnswerOther(modal);
        pressed = true;
        create->AddImages(frames);
        // Alignment is switched off so the frames are merged at once.
        if (auto* align = static_cast<CSkinButton*>(create->GetSkinControl(IDC_CH_ALIGN)))
            align->SetCheck(0);
        session.Watch().Start();
        // ClickLater because OK starts the merge with loops of its own, where the driver must keep
        // answering.
        ClickLater(create, IDOK);
    });
    return session.Result(ran && session.Document().m_hdr.GetWidth() == width);
}

WorkResult CreateHdri(const QString&, const QString& folder)
{
    return CreateFromBracket(WriteBracket(folder, kWidth, kHeight, 1), kWidth);
}

WorkResult Merge96Mp(const QString&, const QString& folder)
{
    const QStringList frames = WriteBracket(folder, kBigWidth, kBigHeight, kBigEnlargement);
    const WorkResult result = CreateFromBracket(frames, kBigWidth);
    for (const QString& frame : frames)
        QFile::remove(frame);  // 5 big files: not left for the rows after
    return result;
}

WorkResult CloseAfterResize(const QString& picture, const QString&)
{
    Session session(picture);
    enum { Opening, Resizing, Closing } step = Opening;
    // The Resize window opened from Tone Mapping is answered first, and that answer starts the
    // watch.
    const bool ran = session.Run(ID_TONEMAP_HDR, [&](QWidget* modal) {
        if (AnswerResize(modal, session.Watch()))
            return;
        auto* tone = qobject_cast<CToneMapDlg*>(modal);
        if (!tone)
            return AnswerOther(modal);
        if (!IsIdle(*tone))
            return;
        // Tone Mapping must be idle each time: first its Resize button is clicked, then, once the
        // resize was answered and Tone Mapping is idle again, Cancel.
        if (step == Opening) {
            step = Resizing;
            ClickLater(tone, IDC_TM_RESIZE);
        } else if (step == Resizing && session.Watch().Started()) {
            step = Closing;
            ClickLater(tone, IDCANCEL);
        }
    });
    // Done only if the resized width survives closing Tone Mapping.
    return session.Result(ran && session.Document().m_hdr.GetWidth() == kResizedWidth);
}

WorkResult BatchRun(const QString& picture, const QString& folder)
{
    Session session(picture);
    enum { Opening, Running, Closing } step = Opening;
    bool listed = false;
    const bool ran = session.Run(ID_TONEMAP_HDR, [&](QWidget* modal) {
        auto* tone = qobject_cast<CToneMapDlg*>(modal);
        if (!tone)
            return AnswerOther(modal);
        if (!IsIdle(*tone))
            return;
        if (step == Opening) {
            step = Running;
            // Two items are listed into a batch folder under the work folder before Process is
            // clicked on the batch panel.
            listed = ListBatchSetOfItems(*tone, folder + QStringLiteral("/batch/"), kBatchItems);
            session.Watch().Start();
            if (tone->m_pBatchPanel)
                ClickLater(tone->m_pBatchPanel, IDC_BP_PROCESS);
        } else if (step == Running) {
            // Tone Mapping idle again after Process, with no long work active, is taken as the
            // batch being over, so Cancel closes it.
            step = Closing;
            ClickLater(tone, IDCANCEL);
        }
    });
    // Done only if listing succeeded and Cancel was reached.
    return session.Result(ran && listed && step == Closing);
}

}  // namespace

int BenchLongWork()
{
    QTemporaryDir settings;
    QTemporaryDir folder;
    if (!settings.isValid() || !folder.isValid()) {
        std::fprintf(stderr, "halvora-gallery: cannot make a temporary folder\n");
        return 1;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // Data files go to the same temporary folder as the settings.
    qputenv("XDG_DATA_HOME", settings.path().toLocal8Bit());
    // Cleared so no earlier setting shapes the works.
    QSettings().clear();
    const QString picture = folder.filePath(QStringLiteral("big.hdr"));
    if (!WritePatternHdr(picture, kWidth, kHeight, 1)) {
        std::fprintf(stderr, "halvora-gallery: cannot write %s\n", qPrintable(picture));
        return 1;
    }
    // Installed once for all sessions; BenchApp keeps the program from replacing it.
    SetMessageBoxHandler(AnswerProgramMessages);
    using Work = WorkResult (*)(const QString& picture, const QString& folder);
    // Run in this order, all sharing the pattern picture and the work folder.
    const std::pair<const char*, Work> works[] = {
        {"resize-hdr", ResizeHdr},
        {"sharpen-hdr", SharpenHdr},
        {"create", CreateHdri},
        {"merge-96mp", Merge96Mp},
        {"close-after-resize", CloseAfterResize},
        {"batch", BatchRun},
    };
    int count = 0;
    int failures = 0;
    double worst = 0.0;
    for (const auto& [name, work] : works) {
        const WorkResult result = work(picture, folder.path());
        ++count;
        if (!result.done) {
            ++failures;
            std::printf("%s FAILED\n", name);
        } else {
            // The worst gap is taken only over works that finished.
            worst = std::max(worst, result.maxGap);
            std::printf("%s seconds=%.3f max_gap=%.3f\n", name, result.seconds, result.maxGap);
        }
        std::fflush(stdout);
    }
    std::printf("works=%d worst_gap=%.3f\n", count, worst);
    return failures == 0 ? 0 : 1;
}
