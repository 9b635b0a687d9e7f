/*
 * Drives the Create HDR dialog on the given files and saves pictures and text of what it shows
 * into a folder. GalleryCreateDlg overrides the two dialogs the page would open. Add Images
 * returns the passed file list. The single-image dialog is created, grabbed to single-image.png
 * with its choice caption written to single-image.txt, then cancelled. GrabCreatePage adds the
 * files and waits up to 60 s for exposures. It guesses EVs when more than one is unset, waits up
 * to 60 s for thumbnails, recalculates the simulator, and saves the dialog, simulator and list
 * lines.
 */
#include "GalleryGrab.h"
#include "GalleryCreatePage.h"

#include "create/dialog/CreateHdrDlg.h"
#include "create/dialog/SingleImageDlg.h"
#include "platform/base/MessageBox.h"
#include "res/Resource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

// Writes each line as UTF-8 followed by a newline, replacing any old content. Returns false if the
// file cannot be opened or the flush fails.
bool SaveText(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    for (const QString& line : lines)
        file.write(line.toUtf8() + '\n');
    return file.flush();
}

// Add Images answers with the given files; the single-image choice is grabbed, not shown.
class GalleryCreateDlg : public CCreateHdrDlg {
public:
    GalleryCreateDlg(QStringList files, QString folder) : m_files(std::move(files)), m_folder(std::move(folder)) {}

    QStringList RunAddImagesDialog() override { return m_files; }
    // Always answers IDCANCEL, so the page carries on as if the user cancelled. If the dialog
    // cannot be created, m_ok is left unchanged.
    int RunSingleImageDialog(CSingleImageDlg& dialog) override
    {
        if (!dialog.Create(IDD_SINGLE_IMAGE, nullptr))
            return IDCANCEL;
        // Lets the dialog lay out and paint before it is grabbed.
        QApplication::processEvents();
        // m_ok collects every grab and save result, so one failure makes Ok() false.
        m_ok &= SaveWidgetPicture(&dialog, m_folder + QStringLiteral("/single-image.png"));
        m_ok &= SaveText(m_folder + QStringLiteral("/single-image.txt"),
                         {CSingleImageDlg::ChoiceCaption(dialog.m_nChoice)});
        dialog.DestroyWindow();
        return IDCANCEL;
    }
    bool Ok() const { return m_ok; }

private:
    QStringList m_files;
    QString m_folder;
    bool m_ok = true;
};

}  // namespace

int GrabCreatePage(const QString& folder, const QStringList& files)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    // Questions are answered Yes (the RAW question of Guess EV) and reported.
    SetMessageBoxHandler([](const std::string& text, unsigned) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return int(IDYES);
    });
    GalleryCreateDlg dialog(files, folder);
    if (!dialog.Create(IDD_CREATE_HDR, nullptr))
        return 1;
    dialog.OnAddImages();
    // The EVs the files record are read beside the window.
    QElapsedTimer reading;
    reading.start();
    // Hitting the 60 s cap does not fail the run; the capture is taken anyway.
    while (!dialog.AllExposuresRead() && reading.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const auto unset = std::count_if(dialog.m_entries.begin(), dialog.m_entries.end(),
                                     [](const auto& entry) { return !entry->evSet; });
    // With zero or one unset exposure, no guess is made.
    if (unset > 1)
        dialog.OnGuessEv();
    // The thumbnails are read beside the window; the picture waits for the last of them.
    QElapsedTimer waited;
    waited.start();
    while (!dialog.AllThumbnailsRead() && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    dialog.OnRecalcSimulator();
    QApplication::processEvents();
    bool ok = SaveWidgetPicture(&dialog, folder + QStringLiteral("/create-dialog.png"));
    ok &= SaveWidgetPicture(&dialog.m_simulatorPreview, folder + QStringLiteral("/create-simulator.png"));
    QStringList lines;
    for (int i = 0; i < dialog.m_list.GetCount(); ++i)
        lines << dialog.m_list.GetText(i);
    ok &= SaveText(folder + QStringLiteral("/create-list.txt"), lines);
    // CheckSingleImage is evaluated before Ok(), so Ok() reflects any grabs made during it. Ok()
    // stays true if the single-image dialog never ran.
    if (files.size() == 1)
        ok &= dialog.CheckSingleImage() == 0 && dialog.Ok();
    dialog.DestroyWindow();
    return ok ? 0 : 1;
}
