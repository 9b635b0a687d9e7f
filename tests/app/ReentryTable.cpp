/*
 * For one long work, writes two pattern pictures and a three-shot bracket. It runs the work once
 * undisturbed to count its pumps and keep its output as a reference. It then reruns the work for
 * each action at the first, middle and last pump. Each ReentryCase builds its own application and
 * drives it from a timer that answers whatever modal window appears. It delivers the action from
 * the CLongWork pump hook and then checks the title and the shown picture. For the whole run,
 * messages are answered by AnswerProgramMessages, pulse bands are shortened and one worker thread
 * is used, and all three are restored at the end.
 */
#include "ReentryTable.h"

#include "../create/core/BracketFixtures.h"

#include "app/MainFrame.h"
#include "app/TonalithApp.h"
#include "app/TonalithDoc.h"
#include "app/TonalithView.h"
#include "create/dialog/CreateHdrDlg.h"
#include "create/dialog/ResizeHdrDlg.h"
#include "create/dialog/SharpenHdrDlg.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Parallel.h"
#include "platform/base/ProgressPulse.h"
#include "platform/qt/LongWork.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "res/Resource.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchItemFile.h"
#include "tonemap/batch/BatchSource.h"
#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/ExportTypeDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "ui/SkinButton.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {
// Size of picture a. Picture b is 16 wider and 8 shorter, and the resize dialog is given twice
// kWidth.
constexpr int kWidth = 96;
constexpr int kHeight = 64;
// Rows a band of pixel work covers here: enough pumps in every work for three moments.
constexpr int kPulseBand = 8;
constexpr int kTickMs = 5;
// Counts both the Settle rounds after a work starts and the idle ticks before an open Tone Map
// dialog is closed.
constexpr int kSettleTicks = 10;

// The works started from inside the Tone Map dialog.
const std::vector<std::string> kDialogWorks = {"quick", "fine", "full", "process", "batch"};
constexpr int kBatchItems = 3;
constexpr int kBracketWidth = 48;
constexpr int kBracketHeight = 32;

// The pictures of the bracket the merge takes, darkest first; the first names the merge.
const int kBracketEvs[] = {-2, 0, 2};

QString BracketPath(const QString& folder, int ev)
{
    // Adding 2 keeps the names non-negative: EV -2, 0 and 2 give bracket0.jpg, bracket2.jpg and
    // bracket4.jpg.
    return QStringLiteral("%1/bracket%2.jpg").arg(folder).arg(ev + 2);
}

bool IsDialogWork(const std::string& work)
{
    return std::find(kDialogWorks.begin(), kDialogWorks.end(), work) != kDialogWorks.end();
}

int DialogWorkButton(const std::string& work)
{
    // The quick, fine and full works map to their buttons; every other name, such as process, maps
    // to IDOK. The batch work is started from the batch panel instead.
    return work == "quick" ? IDC_TM_QUICK : work == "fine" ? IDC_TM_FINE : work == "full" ? IDC_TM_FULL : IDOK;
}

class ReentryApp : public CTonalithApp {
public:
    QString m_openAnswer;

protected:
    // The open dialog always answers picture b, so the "open" action loads b without a real file
    // dialog.
    QString RunOpenDialog(const QString&) override { return m_openAnswer; }
    bool OpenDocumentWithDesktop(const QString&) override { return true; }
    void InstallMessageBoxHandler() override {}
};

// One case: the program on picture a, the work started as a user starts it, the action
// delivered at pump m_actAt (never when 0), every window the program opens answered.
class ReentryCase : public QObject {
public:
    // The output file and batch folder carry the case index, so cases in the same folder never
    // overwrite each other's results.
    ReentryCase(const std::string& work, const std::string& action, int actAt, const QString& folder, int index)
        : m_work(work), m_action(action), m_actAt(actAt), m_folder(folder),
          m_output(QStringLiteral("%1/out-%2.png").arg(folder).arg(index)),
          m_batchFolder(QStringLiteral("%1/batch-%2/").arg(folder).arg(index))
    {
        m_app.m_openAnswer = Picture("b");
    }

    // Empty when the program held; else what went wrong.
    std::string Run()
    {
        if (!m_app.InitInstance({QStringLiteral("halvora-hdr"), Picture("a")}))
            return "the program did not start";
        Frame()->resize(900, 700);
        Frame()->show();
        Settle();
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, &ReentryCase::Tick);
        driver.start(kTickMs);
        if (IsDialogWork(m_work))
            Command(ID_TONEMAP_HDR, false);  // the dialog starts the work, see Tick
        else if (m_work == "merge")
            Command(ID_CREATE_NEW_HDRI, false);  // its OK starts the merge, see Tick
        else
            StartWork([this] { Command(m_work == "resize-hdr" ? ID_RESIZE_HDR : ID_SHARPEN_HDR, false); });
        for (int i = 0; i < kSettleTicks; ++i)
            Settle();
        driver.stop();
        // Cleared before this case ends, so no later pump calls into a destroyed case.
        CLongWork::SetPumpHookForTests({});
        std::string failure = Check();
        Frame()->close();
        m_app.ExitInstance(0);
        return failure;
    }

    int Pumps() const { return m_pumps; }
    QByteArray Saved() const { return ReadAll(m_output); }
    // The batch run's pictures by item, empty where none was saved.
    std::vector<QByteArray> BatchSaved() const
    {
        std::vector<QByteArray> saved;
        // Item i is expected as S_i.jpg in the batch folder. For example, item 1 is
        // batch-3/S_1.jpg for case 3.
        for (int i = 1; i <= kBatchItems; ++i)
            saved.push_back(ReadAll(QStringLiteral("%1S_%2.jpg").arg(m_batchFolder).arg(i)));
        return saved;
    }

private:
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        // A missing file reads as an empty array, which marks an item that was not saved.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Picture(const char* name) const { return QStringLiteral("%1/%2.hdr").arg(m_folder, name); }
    CMainFrame* Frame() { return m_app.GetMainFrame(); }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // The hook counts only pumps made while start runs; it is removed as soon as start returns.
    void StartWork(const std::function<void()>& start)
    {
        ArmPumpHook();
        start();
        CLongWork::SetPumpHookForTests({});
    }

    void ArmPumpHook()
    {
        m_started = true;
        // Records the latest pump number and acts once when it equals m_actAt. Pumps are counted
        // from 1, so an m_actAt of 0 never acts.
        CLongWork::SetPumpHookForTests([this](int pump) {
            m_pumps = pump;
            if (pump == m_actAt)
                Act();
        });
    }

    // A command of the main window; asked by the user, it comes as a menu accelerator does.
    void Command(int id, bool asUser)
    {
        QAction* action = Frame()->GetCommandAction(id);
        if (!action)
            return;
        if (!asUser) {
            action->trigger();
            return;
        }
        // Builds a shortcut event from the action's own key sequence, so the command goes through
        // shortcut handling as a key press would.
        QShortcutEvent shortcut(action->shortcut(), 0);
        QCoreApplication::sendEvent(action, &shortcut);
    }

    void Click(QWidget* dialog, int id)
    {
        // Does nothing when the window is not a skin dialog or has no control with that id.
        if (auto* skin = qobject_cast<CSkinDialog*>(dialog); skin && skin->GetSkinControl(id))
            QTest::mouseClick(skin->GetSkinControl(id), Qt::LeftButton);
    }

    // The window manager's close: Qt drops it for a window a modal one blocks, and otherwise
    // hands the window a spontaneous close.
    static void CloseAsWindowManager(QWidget* window)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != window)
            return;
        if (QWindow* handle = window->windowHandle()) {
            QCloseEvent close;
            QCoreApplication::sendEvent(handle, &close);
        }
    }

    void DropSecondPicture()
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(Picture("b"))});
        QWidget* target = Frame()->GetView()->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // The drop is sent only if the enter event was accepted, as real drag-and-drop requires.
        if (!enter.isAccepted())
            return;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    void Act()
    {
        // m_tone is set only while a dialog work is being started and running. During that time
        // actions click the dialog's own controls; otherwise they use the main window's commands.
        CToneMapDlg* tone = m_tone;
        if (m_action == "resize") {
            tone ? Click(tone, IDC_TM_RESIZE) : Command(ID_RESIZE_HDR, true);
        } else if (m_action == "pano") {
            tone ? Click(tone, IDC_TM_PANO360) : Command(ID_TONEMAP_HDR, true);
        } else if (m_action == "method") {
            tone ? Click(tone, IDC_TM_ULTRA_CONTRAST) : Command(ID_TONEMAP_HDR, true);
        } else if (m_action == "memory") {
            if (tone)
                QTest::mouseClick(&tone->m_memoryBar, Qt::LeftButton, {}, QPoint(3, 3));
            else
                Command(ID_TONEMAP_HDR, true);
        } else if (m_action == "close") {
            // Aims the close at the top modal window if there is one, otherwise at the frame.
            QWidget* window = QApplication::activeModalWidget();
            CloseAsWindowManager(window ? window : Frame());
        } else if (m_action == "drop") {
            DropSecondPicture();
        } else if (m_action == "open") {
            Command(ID_FILE_OPEN, true);
        } else if (m_action == "exit") {
            Command(ID_APP_EXIT, true);
        }
    }

    // Answers whatever the program asks, and starts the dialog's work once it is ready.
    void Tick()
    {
        // The windows of running work are the work's; answered ones were asked before it.
        QWidget* modal = QApplication::activeModalWidget();
        // While a long work is active, its modal windows are left alone.
        if (!modal || CLongWork::IsActive())
            return;
        if (auto* save = qobject_cast<QFileDialog*>(modal)) {
            save->selectFile(m_output);
            static_cast<QDialog*>(save)->accept();
        } else if (auto* resize = qobject_cast<CResizeHdrDlg*>(modal)) {
            // Types 192 into the width field, twice picture a's width of 96.
            TypeResizeWidth(*resize, kWidth * 2);
            Click(resize, IDOK);
        } else if (auto* sharpen = qobject_cast<CSharpenHdrDlg*>(modal)) {
            // Only the sharpen-hdr work presses OK, and only once after its hook is armed. Any
            // other sharpen dialog, such as one an action opened, is closed.
            if (m_work == "sharpen-hdr" && m_started && !m_sharpenStarted) {
                m_sharpenStarted = true;
                Click(sharpen, IDOK);
            } else {
                sharpen->close();
            }
        } else if (auto* type = qobject_cast<CExportTypeDlg*>(modal)) {
            Click(type, IDOK);
        } else if (auto* tone = qobject_cast<CToneMapDlg*>(modal)) {
            m_bToneMapOpened = true;
            AnswerToneMapDialog(*tone);
        } else if (auto* create = qobject_cast<CCreateHdrDlg*>(modal); create && m_work == "merge" && !m_started) {
            AnswerCreateDialog(*create);
        } else {
            modal->close();
        }
    }

    void AnswerToneMapDialog(CToneMapDlg& tone)
    {
        // Waits while timer 0 runs or a render is in progress.
        if (tone.IsTimerRunning(0) || tone.IsRendering())
            return;  // its first render is not over yet
        if (!IsDialogWork(m_work) || m_started) {
            // Once the work has started, or for a non-dialog work, the dialog closes on the
            // eleventh idle tick.
            if (++m_idleTicks > kSettleTicks)
                tone.close();
            return;
        }
        m_tone = &tone;
        // A memory slot to recall.
        QTest::mouseClick(&tone.m_memoryBar, Qt::RightButton, {}, QPoint(3, 3));
        Settle();
        // Outside this tick, which must go on answering (Process's save dialog).
        m_started = true;
        if (m_work == "batch" && !WriteBatchSetOfItems(tone))
            return;
        QTimer::singleShot(0, this, [this] {
            StartWork([this] {
                if (m_work == "batch")
                    Click(m_tone->m_pBatchPanel, IDC_BP_PROCESS);
                else
                    Click(m_tone, DialogWorkButton(m_work));
            });
            // Cleared once the work returns, so later actions go to the main window.
            m_tone = nullptr;
            m_idleTicks = 0;
        });
    }

    // The bracket added and OK pressed; the merge runs once the dialog has closed, so the
    // pumps counted from here on are the merge's.
    void AnswerCreateDialog(CCreateHdrDlg& create)
    {
        create.AddImages(Bracket());
        // Alignment is switched off before the merge starts.
        if (auto* align = static_cast<CSkinButton*>(create.GetSkinControl(IDC_CH_ALIGN)))
            align->SetCheck(0);
        ArmPumpHook();
        Click(&create, IDOK);
    }

    QStringList Bracket() const
    {
        QStringList paths;
        for (int ev : kBracketEvs)
            paths << BracketPath(m_folder, ev);
        return paths;
    }

    bool WriteBatchSetOfItems(CToneMapDlg& tone) { return ListBatchSetOfItems(tone, m_batchFolder, kBatchItems); }

    // Edit checks come first, then an untitled document goes to the merge check, then the title is
    // checked, then the picture's identity.
    std::string Check()
    {
        // Edits of the whole picture run with no dialog up: what the user did to the main
        // window meanwhile acts afterwards.
        if (m_work == "resize-hdr" || m_work == "sharpen-hdr") {
            if (m_action == "close" && Frame()->isVisible())
                return "the window manager's close was lost";
            if (m_action == "pano" && !m_bToneMapOpened)
                return "the Tone Map command was lost";
        }
        CTonalithDoc* doc = m_app.GetDocument();
        const QString path = doc->GetPathName();
        if (path.isEmpty())
            return CheckMerged(*doc);
        if (!Frame()->windowTitle().contains(QFileInfo(path).fileName()))
            return "the title does not name " + QFileInfo(path).fileName().toStdString();
        // Picture a may be edited (resized, sharpened) under its name; b only ever comes whole.
        const QString other = path == Picture("a") ? Picture("b") : Picture("a");
        // For example, a title naming a.hdr over pixels equal to b.hdr fails here.
        if (IsPictureOf(doc->m_hdr, other))
            return "the title names " + path.toStdString() + " over the other picture";
        // Picture b is never edited, so it must match its file exactly.
        if (path == Picture("b") && !IsPictureOf(doc->m_hdr, path))
            return "the picture shown is not the one the title names";
        return {};
    }

    // The new document, unsaved, is named after the bracket's first picture and holds its
    // merge (resized when Resize waited for it). A merge cancelled (its window closed) leaves
    // an empty untitled document; a closed main window shows nothing.
    std::string CheckMerged(const CTonalithDoc& doc)
    {
        if (m_work != "merge")
            return "the program lost its picture";
        // A closing action may leave an empty document behind.
        const bool closing = m_action == "close" || m_action == "exit";
        if (!doc.m_hdr.HasData())
            return closing && (!Frame()->isVisible() || doc.GetTitle() == QStringLiteral("Untitled"))
                       ? std::string()
                       : "the title names " + doc.GetTitle().toStdString() + " over no picture";
        // For bracket0.jpg, the base name is "bracket0".
        const QString name = QFileInfo(Bracket().front()).completeBaseName();
        if (!Frame()->windowTitle().contains(name))
            return "the title does not name the merge of " + name.toStdString();
        if (IsPictureOf(doc.m_hdr, Picture("a")) || IsPictureOf(doc.m_hdr, Picture("b")))
            return "the merge's title is over another picture";
        return {};
    }

    static bool IsPictureOf(const CHdrImage& shown, const QString& file)
    {
        CHdrImage named;
        // ReadRadiance returns 0 on success. Then the sizes must match and the first
        // GetPixelCount() * 4 bytes must be equal.
        return named.ReadRadiance(file.toStdString()) == 0 && named.GetWidth() == shown.GetWidth() &&
               named.GetHeight() == shown.GetHeight() &&
               std::memcmp(named.GetData(), shown.GetData(), named.GetPixelCount() * 4) == 0;
    }

    ReentryApp m_app;
    std::string m_work;
    std::string m_action;
    int m_actAt;
    QString m_folder;
    QString m_output;
    QString m_batchFolder;
    // Set while a dialog work is being started, and cleared after StartWork returns.
    CToneMapDlg* m_tone = nullptr;
    // Set once the hook is armed or the dialog work is scheduled; it keeps Tick from starting the
    // work twice.
    bool m_started = false;
    bool m_sharpenStarted = false;
    bool m_bToneMapOpened = false;
    int m_idleTicks = 0;
    // The latest pump seen. After the undisturbed run, this is the work's total pump count.
    int m_pumps = 0;
};

// A run cut short saves fewer pictures; each one saved is its item's.
std::string CompareBatchPictures(const std::vector<QByteArray>& saved, const std::vector<QByteArray>& reference)
{
    // Skips items with no saved picture; item numbers in the message count from 1.
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (!saved[i].isEmpty() && saved[i] != reference[i])
            return "the batch saved item " + std::to_string(i + 1) + " with other settings than its own";
    return {};
}

bool WriteBracket(const QString& folder)
{
    // Each with its EV in its metadata, as a camera records it.
    for (int ev : kBracketEvs) {
        const std::string path = BracketPath(folder, ev).toStdString();
        if (!bracket::WriteCameraJpeg(path, kBracketWidth, kBracketHeight, ev, std::pair{ev * 3, 3}))
            return false;
    }
    return true;
}

}  // namespace

bool WritePatternHdr(const QString& path, int width, int height, int seed)
{
    // Four bytes per pixel. The first three bytes fall in 128..255, and the fourth falls in
    // 126..131, stepping with the 16-pixel block and the seed. For example, x=20, y=40, seed 1
    // gives (1+2+1)%6 = 4, so the fourth byte is 130.
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.get() + (std::size_t(y) * width + x) * 4;
            p[0] = std::uint8_t(128 + (x * 3 + seed) % 128);
            p[1] = std::uint8_t(128 + (y * 5 + seed) % 128);
            p[2] = std::uint8_t(128 + (x + y) % 128);
            p[3] = std::uint8_t(126 + (x / 16 + y / 16 + seed) % 6);
        }
    CHdrImage image;
    image.AdoptPixels(std::move(pixels), width, height);
    return image.WriteRadiance(path.toStdString()) == 0;
}

void TypeResizeWidth(CResizeHdrDlg& dialog, int width)
{
    if (auto* field = qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_RESIZE_WIDTH))) {
        field->selectAll();
        QTest::keyClicks(field, QString::number(width));
    }
}

int AnswerProgramMessages(const std::string& text, unsigned type)
{
    // "Save changes?" and the like: no; the merge's "clear the current file?": yes; the rest: OK.
    if (text.rfind("Create new HDR file?", 0) == 0)
        return IDYES;
    // The low four bits of type hold the button set.
    const unsigned buttons = type & 0xFu;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
}

bool ListBatchSetOfItems(CToneMapDlg& tone, const QString& batchFolder, int items)
{
    const std::string folder = batchFolder.toStdString();
    // The set file path derives from folder plus "S", and so do the item paths.
    const std::string setPath = folder + "S";
    CreateFolderPath(folder);
    if (!WriteBatchSet(tone, BatchSetFilePath(setPath)))
        return false;
    for (int i = 0; i < items; ++i)
        if (!WriteBatchItemFile(NextBatchItemPath(setPath), CaptureBatchItem(tone, tone.m_preview.m_image)))
            return false;
    CProfile::WriteProfileString(ProfileKeys::kBatch, ProfileKeys::kPath, batchFolder);
    tone.m_batchSetFile = QString::fromStdString(BatchSetFilePath(setPath));
    tone.OnViewBatch();
    // True only when the panel exists and lists exactly `items` items.
    return tone.m_pBatchPanel && int(tone.m_pBatchPanel->m_itemPaths.size()) == items;
}

const std::vector<std::string>& ReentryWorks()
{
    static const std::vector<std::string> works = {"quick", "fine", "full", "process", "resize-hdr", "sharpen-hdr", "batch", "merge"};
    return works;
}

const std::vector<std::string>& ReentryActions()
{
    static const std::vector<std::string> actions = {"resize", "pano", "drop", "close", "method", "memory", "open", "exit"};
    return actions;
}

std::vector<ReentryOutcome> RunReentryWork(const std::string& work, const QString& folder,
                                           const std::function<void(const ReentryOutcome&)>& report)
{
    std::vector<ReentryOutcome> outcomes;
    // Passes each outcome to report before keeping it, so callers see results as they come.
    const auto finish = [&](ReentryOutcome outcome) {
        if (report)
            report(outcome);
        outcomes.push_back(std::move(outcome));
    };
    if (!WritePatternHdr(folder + QStringLiteral("/a.hdr"), kWidth, kHeight, 1) ||
        !WritePatternHdr(folder + QStringLiteral("/b.hdr"), kWidth + 16, kHeight - 8, 2) || !WriteBracket(folder)) {
        finish({work, "-", "-", false, "cannot write the pictures"});
        return outcomes;
    }
    const MessageBoxHandler previous = SetMessageBoxHandler(AnswerProgramMessages);
    SetPulseBandLengthForTests(kPulseBand);
    // Hundreds of small bands: one thread spends no time gathering a team for each.
    const int threads = GetWorkerThreadCount();
    SetWorkerThreadCount(1);
    // Undisturbed, for the number of pumps and the picture Process saves.
    ReentryCase alone(work, "none", 0, folder, 0);
    const std::string aloneFailure = alone.Run();
    const QByteArray reference = alone.Saved();
    const std::vector<QByteArray> batchReference = alone.BatchSaved();
    const int pumps = alone.Pumps();
    // A work with no pumps has no moment at which to act.
    if (!aloneFailure.empty() || pumps == 0) {
        finish({work, "none", "-", false, aloneFailure.empty() ? "the work never pumped" : aloneFailure});
    } else {
        // Starts at 1 so the cases do not reuse the reference's index 0.
        int index = 1;
        // For example, with 7 pumps the middle is pump 4; with 1 pump all three moments are pump
        // 1.
        const std::pair<const char*, int> moments[] = {{"first", 1}, {"middle", (pumps + 1) / 2}, {"last", pumps}};
        for (const std::string& action : ReentryActions())
            for (const auto& [moment, pump] : moments) {
                ReentryCase run(work, action, pump, folder, index++);
                std::string failure = run.Run();
                // Process must save exactly the bytes of the undisturbed run.
                if (failure.empty() && work == "process" && run.Saved() != reference)
                    failure = "Process saved another picture than the settings shown";
                if (failure.empty() && work == "batch")
                    failure = CompareBatchPictures(run.BatchSaved(), batchReference);
                finish({work, action, moment, failure.empty(), failure});
            }
    }
    // Restores the thread count, band length and message handler that the run changed.
    SetWorkerThreadCount(threads);
    SetPulseBandLengthForTests(0);
    SetMessageBoxHandler(previous);
    return outcomes;
}
