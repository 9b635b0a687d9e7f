/*
 * Grabs PNG pictures of the curve editor, the image preview, captions, thumbnails, the thumbnail
 * grid and the open-file dialog, one file per state. GrabPreviewPages first writes the sample
 * files that the thumbnails read. Each Grab function then builds its control, most of them over a
 * hidden placeholder of the shared Host window. It sets the control's state by calls or by writing
 * members directly, and hands it to the PageWriter. The writer counts every picture and remembers
 * any failure, which turns the result into -1.
 */
#include "GalleryGrab.h"
#include "GalleryPreviews.h"

#include "image/HdrImage.h"
#include "platform/qt/ControlProperties.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "ui/CaptionStatic.h"
#include "ui/CurveWnd.h"
#include "ui/ImagePreviewStatic.h"
#include "ui/PrevFileDlg.h"
#include "ui/ThumbnailGrid.h"
#include "ui/ThumbnailStatic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Counts every save, whether it failed or not. One failure makes Result -1, so three saves with
// one failure give -1, not 2.
class PageWriter {
public:
    explicit PageWriter(const QString& folder) : m_folder(folder) {}

    void Save(QWidget* widget, const char* name)
    {
        if (!SaveWidgetPicture(widget, m_folder + u'/' + QString::fromUtf8(name) + QStringLiteral(".png")))
            m_failed = true;
        ++m_count;
    }
    int Result() const { return m_failed ? -1 : m_count; }

private:
    QString m_folder;
    int m_count = 0;
    bool m_failed = false;
};

// A plain window with placeholders where the controls go.
class Host {
public:
    Host() { m_window.resize(700, 500); }
    // Placeholders are hidden children of the window. They only give the control created over them
    // its place and size, and the window owns and deletes them.
    QWidget* Placeholder(int x, int y, int w, int h)
    {
        auto* placeholder = new QWidget(&m_window);
        placeholder->setGeometry(x, y, w, h);
        placeholder->hide();
        return placeholder;
    }
    QWidget* Window() { return &m_window; }

private:
    QWidget m_window;
};

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    // A release carries no held button. A move names no button of its own but holds one, and a
    // press both names and holds it. sendEvent delivers at once, so the widget has acted before
    // this returns.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void SetCurve(CCurveWnd& curve, std::initializer_list<CurvePoint> points)
{
    // Rebuild comes after all points are added, so the curve is recomputed once from the full
    // list.
    curve.ClearPoints();
    for (const CurvePoint& p : points)
        curve.AddPoint(p.x, p.y);
    curve.Rebuild();
}

void GrabCurves(PageWriter& pages, Host& host)
{
    CCurveWnd curve;
    curve.CreateOver(host.Window(), host.Placeholder(10, 10, 256, 160));
    pages.Save(&curve, "curve-default");
    SetCurve(curve, {{0, 0}, {0.3, 0.5}, {0.7, 0.8}, {1, 1}});
    // 0.3 * 256 truncates to 76, the column of the curve point at x = 0.3.
    curve.m_ptMouse = {int(0.3 * 256), 80};
    pages.Save(&curve, "curve-hover-middle");
    curve.m_ptMouse = {2, 150};
    pages.Save(&curve, "curve-hover-first");
    curve.m_ptMouse = {150, 60};
    pages.Save(&curve, "curve-cursor-dot");
    // int(0.7 * 256) is 179, the column of the point at 0.7. The press and the move up to y = 20
    // are grabbed mid-drag, and the release after the picture ends the drag.
    SendMouse(&curve, QEvent::MouseButtonPress, {int(0.7 * 256), 30}, Qt::LeftButton);
    SendMouse(&curve, QEvent::MouseMove, {int(0.7 * 256), 20}, Qt::LeftButton);
    pages.Save(&curve, "curve-dragging");
    SendMouse(&curve, QEvent::MouseButtonRelease, {int(0.7 * 256), 20}, Qt::LeftButton);

    // A bell of bin heights around bin 110: 200 there, 200 * e^-1 (about 74) at bins 65 and 155,
    // and near zero at both ends.
    for (int i = 0; i < 256; ++i)
        curve.m_histogram[i] = std::uint8_t(std::lround(200.0 * std::exp(-std::pow((i - 110) / 45.0, 2))));
    curve.SetDisplayOptions(true, false, true, false);
    pages.Save(&curve, "curve-histogram-grey-under");
    curve.SetDisplayOptions(false, true, false, false);
    pages.Save(&curve, "curve-grey-over");
    curve.SetDisplayOptions(false, false, false, false);
    curve.SetEditable(false);
    pages.Save(&curve, "curve-not-editable");
    curve.SetEditable(true);

    // In mid-line mode the points start and end at 0.5, so the curve runs about the middle line.
    curve.SetMidLineMode(true);
    SetCurve(curve, {{0, 0.5}, {0.3, 0.7}, {0.7, 0.35}, {1, 0.5}});
    pages.Save(&curve, "curve-midline");
    curve.SetHueBackdrop(true, 0.0f);
    pages.Save(&curve, "curve-hue-backdrop");
    curve.SetDisplayOptions(false, false, false, true);
    pages.Save(&curve, "curve-hue-weighted");
}

void FillRamp(CBitmapImage& image, int width, int height)
{
    // 24 bits, with three bytes per pixel written in row order: red rises with x, green with y,
    // and blue falls with x. At x = 130 of 260, red is 130 * 255 / 260 = 127 and blue is 128.
    image.Create(width, height, 24);
    std::uint8_t* p = image.GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            *p++ = std::uint8_t(x * 255 / width);
            *p++ = std::uint8_t(y * 255 / height);
            *p++ = std::uint8_t(255 - x * 255 / width);
        }
}

void GrabImagePreview(PageWriter& pages, Host& host)
{
    CImagePreviewStatic preview;
    preview.CreateOver(host.Window(), host.Placeholder(10, 200, 300, 200));
    preview.SetPlaceholderText(QStringLiteral("Press Quick to see a preview"));
    pages.Save(&preview, "preview-placeholder");
    // Progress goes back to 0 before the picture is set for the later pages.
    preview.SetProgress(45);
    pages.Save(&preview, "preview-progress");
    preview.SetProgress(0);
    FillRamp(preview.m_image, 260, 170);
    preview.m_rcNavigator = CRect(60, 40, 160, 110);
    FillRamp(preview.m_inset, 60, 40);
    pages.Save(&preview, "preview-picture-navigator-inset");
    preview.m_strCaption = QStringLiteral("Quick Preview");
    pages.Save(&preview, "preview-caption");
}

void GrabCaptions(PageWriter& pages, Host& host)
{
    const struct {
        const char* name;
        unsigned style;
        bool active;
        int toggle;
    } states[] = {
        {"caption-left", SS_LEFT, true, -1},   {"caption-center", SS_CENTER, true, -1},
        {"caption-right", SS_RIGHT, true, -1}, {"caption-inactive", SS_LEFT, false, -1},
        {"caption-toggle-off", SS_LEFT, true, 0}, {"caption-toggle-on", SS_LEFT, true, 1},
    };
    // A new caption for each state, at the same place on the host, deleted at the end of its pass.
    // Toggle -1 is used for the plain states, and 0 and 1 for off and on.
    for (const auto& state : states) {
        CCaptionStatic caption(host.Window());
        caption.setGeometry(330, 10, 180, 16);
        SetWindowStyle(&caption, WS_CHILD | WS_VISIBLE | state.style, 0);
        SetWindowText(&caption, QStringLiteral("Light Mask"));
        caption.m_bActive = state.active;
        caption.m_nToggle = state.toggle;
        pages.Save(&caption, state.name);
    }
}

// Thumbnails are read beside the window: each page waits for its picture.
void WaitForThumbnail(const CThumbnailStatic& thumbnail)
{
    // Polls for at most 60 seconds, in 20 ms slices of event processing. The last processEvents
    // lets the loaded picture be painted before the grab.
    QElapsedTimer waited;
    waited.start();
    while (thumbnail.IsLoading() && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

void GrabThumbnails(PageWriter& pages, Host& host, const QTemporaryDir& files)
{
    CThumbnailStatic thumbnail;
    thumbnail.CreateOver(host.Window(), host.Placeholder(330, 40, 142, 143));
    pages.Save(&thumbnail, "thumbnail-empty");
    const struct {
        const char* file;
        const char* page;
    } shown[] = {{"scene.hdr", "thumbnail-hdr"}, {"photo.jpg", "thumbnail-jpeg"}, {"notes.txt", "thumbnail-no-thumbnail"}};
    // The same control shows each file in turn; notes.txt, a text file, gives the page with no
    // thumbnail.
    for (const auto& item : shown) {
        thumbnail.ShowFile(files.filePath(QString::fromLatin1(item.file)));
        WaitForThumbnail(thumbnail);
        pages.Save(&thumbnail, item.page);
    }
}

void GrabGrid(PageWriter& pages, Host& host)
{
    CThumbnailGrid grid;
    grid.CreateOver(host.Window(), host.Placeholder(330, 200, 268, 200));
    const char* names[] = {"None", "B&W", "Sepia", "Orton", "Vignette", "Light", "Manga", "Comic",
                           "Watercolor", "Pen && Ink", "Cool_Blue", "Warm_Sunset"};
    // 24 items whose names cycle through the 12 above, with widths from 120 to 189 so that the
    // thumbnails differ.
    for (int i = 0; i < 24; ++i) {
        CBitmapImage picture;
        FillRamp(picture, 120 + i * 3, 80);
        grid.AddItem(&picture, QString::fromUtf8(names[i % 12]) + QStringLiteral(".krs"), true);
    }
    grid.m_bShortNames = true;
    pages.Save(&grid, "grid-items");
    grid.m_nHover = 2;
    grid.m_nSelected = 5;
    pages.Save(&grid, "grid-hover-selected");
    // A negative scroll moves the items up. A scroll of 70 while dragging pulls the list down past
    // its top, and m_nMinScroll - 70 pulls it 70 past its bottom.
    grid.m_nScroll = -90;
    pages.Save(&grid, "grid-scrolled");
    grid.m_nHover = grid.m_nSelected = -1;
    grid.m_bDragging = true;
    grid.m_nScroll = 70;
    pages.Save(&grid, "grid-pulled-down");
    grid.m_nScroll = grid.m_nMinScroll - 70;
    pages.Save(&grid, "grid-pulled-up");
    grid.m_bDragging = false;
    grid.m_nScroll = 0;
    grid.m_bFrame = true;
    pages.Save(&grid, "grid-framed");
    grid.Destroy();
}

void GrabOpenDialog(PageWriter& pages, const QTemporaryDir& files)
{
    CPrevFileDlg dialog(true, {}, {}, 0, QStringLiteral("HDR Files|*.hdr;*.krv|All Files|*.*||"));
    dialog.setDirectory(files.path());
    dialog.resize(820, 420);
    dialog.show();
    QApplication::processEvents();
    // Called directly, as a selection in the dialog would call it, to start the preview of
    // scene.hdr.
    dialog.OnFileNameChange(files.filePath(QStringLiteral("scene.hdr")));
    WaitForThumbnail(dialog.m_preview);
    pages.Save(&dialog, "dialog-open-preview");
    dialog.hide();
}

bool MakeFiles(const QTemporaryDir& files)
{
    CHdrImage hdr;
    constexpr int w = 480, h = 320;
    PixelBuffer pixels = NewPixelBuffer(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = pixels.get() + (std::size_t(y) * w + x) * 4;
            // 900 is 30 squared: pixels within 30 of (350, 80) get 133 in their fourth byte, and
            // all others get 128.
            const bool sun = (x - 350) * (x - 350) + (y - 80) * (y - 80) < 900;
            p[0] = std::uint8_t(60 + x * 190 / w), p[1] = std::uint8_t(80 + y * 150 / h);
            p[2] = std::uint8_t(200 - x * 100 / w);
            p[3] = std::uint8_t(sun ? 133 : 128);
        }
    hdr.AdoptPixels(std::move(pixels), w, h);
    CBitmapImage photo;
    FillRamp(photo, 640, 480);
    QFile notes(files.filePath(QStringLiteral("notes.txt")));
    // The && chain stops at the first failing write. The result is true only when all three files
    // are written, notes.txt with its 5 bytes.
    return hdr.WriteRadiance(QFile::encodeName(files.filePath(QStringLiteral("scene.hdr"))).toStdString()) == 0 &&
           photo.Save(QFile::encodeName(files.filePath(QStringLiteral("photo.jpg"))).toStdString()) == 0 &&
           notes.open(QIODevice::WriteOnly) && notes.write("notes") == 5;
}

}  // namespace

int GrabPreviewPages(const QString& folder)
{
    // The sample files must outlast every grab, because the thumbnails and the open dialog read
    // them while the pages are made.
    QTemporaryDir files;
    if (!files.isValid() || !MakeFiles(files)) {
        std::fprintf(stderr, "cannot make the sample files for the preview pages\n");
        return -1;
    }
    PageWriter pages(folder);
    Host host;
    GrabCurves(pages, host);
    GrabImagePreview(pages, host);
    GrabCaptions(pages, host);
    GrabThumbnails(pages, host, files);
    GrabGrid(pages, host);
    GrabOpenDialog(pages, files);
    return pages.Result();
}
