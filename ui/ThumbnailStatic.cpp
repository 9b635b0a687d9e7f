/*
 * A widget that shows one file's thumbnail. ShowFile clears the widget, cancels any pending read
 * and starts a new one sized to the widget. Show takes the finished result, repaints and emits
 * Loaded. Paint fills a grey field, centres the picture on it and writes "No Thumbnail" for both
 * the no-thumbnail and the failed outcomes.
 */
#include "ui/ThumbnailStatic.h"

#include "platform/qt/DcKitCanvas.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "ui/PlaceholderControl.h"


CThumbnailStatic::CThumbnailStatic(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

bool CThumbnailStatic::CreateOver(QWidget* parent, QWidget* placeholder)
{
    return CreateOverPlaceholder(this, parent, placeholder);
}

void CThumbnailStatic::Clear()
{
    m_read.Cancel();
    m_image.Free();
    m_loadedSize = {};
    m_loadedResolution = {};
    m_bNoThumbnail = false;
    m_outcome = CThumbnailLoader::THUMB_NOTHING;
    update();
}

void CThumbnailStatic::ShowFile(const QString& path)
{
    Clear();
    // The size is taken now, so a later resize keeps the old fit until ShowFile is called again.
    m_read.Start(path, width(), height(), [this](ThumbnailResult& result) { Show(result); });
}

void CThumbnailStatic::Show(ThumbnailResult& result)
{
    m_image.TakePixels(result.image);
    m_outcome = result.outcome;
    // Both outcomes set the flag, but HasShownFile counts only THUMB_NO_THUMBNAIL as shown.
    m_bNoThumbnail = m_outcome == CThumbnailLoader::THUMB_NO_THUMBNAIL || m_outcome == CThumbnailLoader::THUMB_FAILED;
    m_loadedSize = result.loadedSize;
    m_loadedResolution = result.loadedResolution;
    update();
    emit Loaded();
}

bool CThumbnailStatic::HasShownFile() const
{
    return m_outcome == CThumbnailLoader::THUMB_PICTURE || m_outcome == CThumbnailLoader::THUMB_NO_THUMBNAIL;
}

void CThumbnailStatic::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    Paint(dc, CRect(0, 0, width(), height()));
}

void CThumbnailStatic::Paint(CDC& dc, const CRect& client)
{
    CRect field = client;
    // The fill is inset, which leaves a one-pixel rim outside the grey.
    field.DeflateRect(1, 1);
    dc.FillSolidRect(field, RGB(128, 128, 128));
    if (m_image.HasPixels()) {
        CDcKitCanvas canvas(dc);
        // For example, a client 100 wide with an image 60 wide gives x = 20; a wider image gets a
        // negative offset.
        m_image.Draw(canvas, (client.Width() - m_image.GetWidth()) / 2, (client.Height() - m_image.GetHeight()) / 2);
    }
    if (m_bNoThumbnail) {
        CRect text = client;
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(QStringLiteral("No Thumbnail"), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}
