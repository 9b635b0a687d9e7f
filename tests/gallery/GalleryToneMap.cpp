/*
 * Opens the Tone Mapping dialog on an HDR image, either a generated scene or a Radiance file, with
 * its timer 0 stopped, and runs a quick render. Three entry points use it. GrabToneMapDialog saves
 * pictures of the dialog and of one sample window. ShowToneMapSample keeps a sample on screen for
 * a given number of seconds. BenchQuickPreview times the first render and five slider-driven
 * repeats, then prints the first time and the median repeat. Rendering is awaited by counting
 * RenderFinished signals while pumping events.
 */
#include "GalleryGrab.h"
#include "GalleryToneMap.h"

#include "image/HdrImage.h"
#include "res/Resource.h"
#include "tonemap/dialog/SampleWnd.h"
#include "tonemap/dialog/ToneMapDlg.h"
#include "ui/SkinSlider.h"

#include <QApplication>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

// Deep shade to a bright disc: enough range for the operators to show what they do.
void MakeToneMapScene(CHdrImage& image, int width, int height)
{
    // Three 16-bit channels per pixel, row by row.
    std::vector<std::uint16_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x - width * 0.7, dy = y - height * 0.3;
            // Gaussian bright disc with a 40-pixel spread, centred at 70% of the width and 30% of
            // the height.
            const double sun = std::exp(-(dx * dx + dy * dy) / (2.0 * 40.0 * 40.0));
            const double ground = y > height / 2 ? 0.05 + 0.1 * std::sin(x * 0.05) * std::sin(y * 0.05) : 0.4;
            // Capped at 1 so the channel values stay within 65535.
            const double v = std::min(1.0, ground * (1.0 - sun) + sun);
            std::uint16_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
            p[0] = std::uint16_t(v * 65535.0);
            p[1] = std::uint16_t(v * 0.9 * 65535.0);
            p[2] = std::uint16_t((y > height / 2 ? v * 0.6 : v) * 65535.0);
        }
    image.FromRgb48(rgb.data(), width, height);
}

std::unique_ptr<CToneMapDlg> OpenToneMapDialog(CHdrImage& source)
{
    auto dialog = std::make_unique<CToneMapDlg>();
    // The dialog keeps only a pointer, so the source must outlive it.
    dialog->m_pSourceHdr = &source;
    dialog->Create(IDD_TONEMAP, nullptr);
    dialog->KillTimer(0);
    QApplication::processEvents();
    return dialog;
}

namespace {

// Until the dialog finished a render and its preview was painted.
void WaitForRender(CToneMapDlg& dialog, int& finished, int target)
{
    // Blocks on events until the finished-render count reaches target. The repaint then draws the
    // preview at once, before any grab.
    while (finished < target)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    dialog.m_preview.repaint();
}

// The first sample of a rendered dialog, or null when none opened.
CSampleWnd* TakeSample(CToneMapDlg& dialog)
{
    dialog.OnSample();
    QApplication::processEvents();
    // The pointer belongs to the dialog's m_samples and lives only as long as the dialog.
    return dialog.m_samples.empty() ? nullptr : dialog.m_samples.back().data();
}

bool SaveSampleGrab(CToneMapDlg& dialog, const QString& folder)
{
    return SaveWidgetPicture(TakeSample(dialog), folder + QStringLiteral("/tonemap-sample.png"));
}

bool SaveGrab(CToneMapDlg& dialog, const QString& folder)
{
    // Clearing the placeholder text keeps it out of the saved picture.
    dialog.m_preview.SetPlaceholderText(QString());
    return SaveWidgetPicture(&dialog, folder + QStringLiteral("/tonemap-dialog.png"));
}
}  // namespace

bool GrabToneMapDialog(const QString& folder)
{
    CHdrImage scene;
    MakeToneMapScene(scene, 900, 600);
    std::unique_ptr<CToneMapDlg> dialog = OpenToneMapDialog(scene);
    dialog->OnQuick();
    dialog->m_preview.repaint();
    const bool saved = SaveGrab(*dialog, folder) && SaveSampleGrab(*dialog, folder);
    dialog->DestroyWindow();
    return saved;
}

int ShowToneMapSample(const QString& seconds)
{
    bool ok = false;
    const int duration = seconds.toInt(&ok);
    // A non-number, zero or a negative value prints the usage line and returns 2.
    if (!ok || duration <= 0) {
        std::fprintf(stderr, "usage: halvora-gallery --show-sample SECONDS\n");
        return 2;
    }
    CHdrImage scene;
    MakeToneMapScene(scene, 900, 600);
    std::unique_ptr<CToneMapDlg> dialog = OpenToneMapDialog(scene);
    dialog->OnQuick();
    if (!TakeSample(*dialog))
        return 1;
    QTimer::singleShot(std::chrono::seconds(duration), qApp, &QApplication::quit);
    return QApplication::exec();
}

int BenchQuickPreview(const QString& hdrPath, const QString& grabFolder)
{
    CHdrImage source;
    if (source.ReadRadiance(hdrPath.toStdString()) != 0) {
        std::fprintf(stderr, "halvora-gallery: %s: cannot read the HDR file\n", qPrintable(hdrPath));
        return 1;
    }
    std::unique_ptr<CToneMapDlg> dialog = OpenToneMapDialog(source);
    int finished = 0;
    // Each RenderFinished adds one; WaitForRender compares against this count.
    QObject::connect(dialog.get(), &CToneMapDlg::RenderFinished, [&finished](int) { ++finished; });

    const Clock::time_point firstStart = Clock::now();
    dialog->OnQuick();
    WaitForRender(*dialog, finished, 1);
    const double first = SecondsSince(firstStart);

    auto* slider = qobject_cast<CSkinSlider*>(dialog->FindSkinControl(IDC_TM_ROW1_SLIDER));
    std::vector<double> repeats;
    for (int i = 0; i < 5 && slider; ++i) {
        const Clock::time_point start = Clock::now();
        // Alternates +1 and -1 so the slider moves back and forth around its start. The first
        // render was number 1, so repeat i waits for count 2 + i.
        slider->SetPosAndNotify(slider->GetPos() + (i % 2 ? -1 : 1));
        WaitForRender(*dialog, finished, 2 + i);
        repeats.push_back(SecondsSince(start));
    }
    std::sort(repeats.begin(), repeats.end());
    // With five sorted repeats, index 2 is the median. Without the slider, repeat prints as 0.
    std::printf("first=%.3f\nrepeat=%.3f\n", first, repeats.empty() ? 0.0 : repeats[repeats.size() / 2]);
    // An empty grab folder counts as success.
    const bool grabbed = grabFolder.isEmpty() || SaveGrab(*dialog, grabFolder);
    dialog->DestroyWindow();
    return grabbed ? 0 : 1;
}
