/*
 * Grabs pictures of the Align Files workflow for the given files and EVs, loading them as the
 * creation workflow does. A real Align Files dialog runs its first alignment and is saved, and its
 * pair fields go to a text file. Then the first pair is saved zoomed in the Diff view, the HDR
 * Options dialog is grabbed from inside its own modal loop, and the Quick Preview is saved before
 * OK. Message boxes are printed and answered automatically. The return is 0 when every step
 * worked, 1 on any failure and 2 for bad arguments.
 */
#include "GalleryGrab.h"
#include "GalleryAlign.h"

#include "create/core/SourceLoader.h"
#include "create/dialog/AlignDlg.h"
#include "create/dialog/HdrOptionsDlg.h"
#include "image/MergeCurveTable.h"
#include "platform/base/MessageBox.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Succeeds only for exactly count comma-separated finite numbers, with spaces allowed around each;
// "-2, 0,2" with count 3 gives -2, 0 and 2, while an empty part or "inf" fails.
bool ParseEvs(const QString& text, int count, std::vector<float>& evs)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != count)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const float ev = part.trimmed().toFloat(&ok);
        if (!ok || !std::isfinite(ev))
            return false;
        evs.push_back(ev);
    }
    return true;
}

bool Save(QWidget* widget, const QString& folder, const char* name)
{
    return SaveWidgetPicture(widget, folder + u'/' + QString::fromLatin1(name));
}

// Pumps events until the dialog's first alignment has run; returns the seconds it took (the
// event pass in which its timer fired).
double WaitForInitialAlignment(CAlignDlg& dialog)
{
    QElapsedTimer clock, pass;
    clock.start();
    double last = 0.0;
    // Timer 1 still pending means the first alignment has not run; the wait gives up after 60
    // seconds.
    while (dialog.IsTimerRunning(1) && clock.elapsed() < 60000) {
        pass.start();
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        last = double(pass.nsecsElapsed()) / 1e9;
        // The short sleep keeps the loop from spinning while nothing is due.
        QThread::msleep(5);
    }
    // One more pass for whatever the alignment posted.
    QApplication::processEvents();
    return last;
}

bool WritePairFields(CAlignDlg& dialog, const QString& folder)
{
    QFile file(folder + QStringLiteral("/align-pairs.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    for (int line = 0; line < dialog.m_pairList.GetCount(); ++line) {
        // The selection handler is called after SetCurSel so the offset and angle fields show this
        // pair before they are read.
        dialog.m_pairList.SetCurSel(line);
        dialog.OnSelChangePairList();
        out << dialog.m_pairList.GetText(line) << '\t' << GetWindowText(dialog.GetSkinControl(IDC_AL_OFFSET_X_EDIT))
            << '\t' << GetWindowText(dialog.GetSkinControl(IDC_AL_OFFSET_Y_EDIT)) << '\t'
            << GetWindowText(dialog.GetSkinControl(IDC_AL_ANGLE_EDIT)) << '\n';
    }
    return file.flush();
}

// Runs the HDR Options dialog, grabs it once it shows and presses its OK.
bool GrabHdrOptions(CAlignDlg& dialog, const QString& folder)
{
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto* options = qobject_cast<CHdrOptionsDlg*>(QApplication::activeModalWidget());
        if (!options)
            return;
        // Stopped first so the dialog is grabbed once; OnOK then ends the modal loop that
        // RunHdrOptions is waiting in.
        poll.stop();
        saved = Save(options, folder, "hdr-options.png");
        options->OnOK();
    });
    poll.start(50);
    dialog.RunHdrOptions();
    return saved;
}

}  // namespace

int GrabAlignPages(const QString& folder, const QString& evText, const QStringList& files)
{
    std::vector<float> evs;
    // Fewer than two files, or an EV count different from the file count, is a usage error with
    // exit code 2.
    if (files.size() < 2 || !ParseEvs(evText, int(files.size()), evs)) {
        std::fprintf(stderr, "usage: halvora-gallery --grab-align DIR --ev E1,E2,... FILE1 FILE2 ...\n");
        return 2;
    }
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(QFile::encodeName(file).toStdString());
    SourceExposureList sources;
    const SourceLoadResult loaded = LoadSourceExposures(paths, evs, nullptr, sources);
    if (loaded.status != SourceLoadStatus::Loaded) {
        std::fprintf(stderr, "Cannot read file!\n%s\n", loaded.failedPath.c_str());
        return 1;
    }
    SetMessageBoxHandler([](const std::string& text, unsigned) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        // Prompts beginning "You didn't check" are answered Yes, all others OK.
        return text.rfind("You didn't check", 0) == 0 ? int(IDYES) : int(IDOK);
    });

    std::vector<float> weightingTable(kMergeCurveTableSize, 0.0f), responseTable(kMergeCurveTableSize, 0.0f);
    CAlignDlg dialog;
    dialog.m_nWeighting = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kSharper, 0);
    dialog.m_nResponse = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kResponse, 0);
    dialog.m_pWeightingTable = &weightingTable;
    dialog.m_pResponseTable = &responseTable;
    if (!dialog.SetSources(&sources) || !dialog.Create(nullptr)) {
        std::fprintf(stderr, "the pictures cannot be aligned\n");
        return 1;
    }
    std::fprintf(stderr, "initial alignment %.3f s\n", WaitForInitialAlignment(dialog));
    bool ok = Save(&dialog, folder, "align-dialog.png");
    // The step comes before && ok so an earlier failed grab does not skip it.
    ok = WritePairFields(dialog, folder) && ok;

    dialog.m_pairList.SetCurSel(0);
    dialog.OnSelChangePairList();
    dialog.OnZoom(1);
    dialog.OnViewMode(1);
    ok = Save(&dialog.m_workArea, folder, "align-diff.png") && ok;
    ok = GrabHdrOptions(dialog, folder) && ok;
    dialog.OnQuickPreview();
    ok = Save(&dialog.m_workArea, folder, "quick-preview.png") && ok;

    dialog.OnOK();
    // OK counts as applied only if the dialog ended with IDOK and every record now has the size of
    // the first.
    const bool applied = dialog.ModalResult() == IDOK &&
                         std::all_of(sources.begin(), sources.end(), [&](const auto& record) {
                             return record->width == sources.front()->width && record->height == sources.front()->height;
                         });
    if (!applied)
        std::fprintf(stderr, "OK did not apply every record\n");
    return ok && applied ? 0 : 1;
}
