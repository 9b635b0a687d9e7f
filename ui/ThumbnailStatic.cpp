#include "ui/ThumbnailStatic.h"

#include "image/ThumbnailLoader.h"
#include "platform/qt/DcKitCanvas.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "ui/PlaceholderControl.h"

#include <QApplication>
#include <QFile>

CThumbnailStatic::CThumbnailStatic(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

bool CThumbnailStatic::CreateOver(QWidget* parent, QWidget* placeholder)
{
    return CreateOverPlaceholder(this, parent, placeholder);
}

void CThumbnailStatic::Clear()
{
    m_image.Free();
    m_loadedSize = {};
    m_loadedResolution = {};
    m_bNoThumbnail = false;
    update();
}

bool CThumbnailStatic::ShowFile(const QString& path)
{
    Clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CThumbnailLoader loader;
    const CThumbnailLoader::Outcome outcome =
        loader.Load(QFile::encodeName(path).toStdString(), width(), height(), m_image);
    QApplication::restoreOverrideCursor();
    m_bNoThumbnail = outcome == CThumbnailLoader::THUMB_NO_THUMBNAIL || outcome == CThumbnailLoader::THUMB_FAILED;
    m_loadedSize = loader.GetLoadedSize();
    m_loadedResolution = loader.GetLoadedResolution();
    update();
    return outcome == CThumbnailLoader::THUMB_PICTURE || outcome == CThumbnailLoader::THUMB_NO_THUMBNAIL;
}

void CThumbnailStatic::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    Paint(dc, CRect(0, 0, width(), height()));
}

void CThumbnailStatic::Paint(CDC& dc, const CRect& client)
{
    CRect field = client;
    field.DeflateRect(1, 1);
    dc.FillSolidRect(field, RGB(128, 128, 128));
    if (m_image.HasPixels()) {
        CDcKitCanvas canvas(dc);
        m_image.Draw(canvas, (client.Width() - m_image.GetWidth()) / 2, (client.Height() - m_image.GetHeight()) / 2);
    }
    if (m_bNoThumbnail) {
        CRect text = client;
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText(QStringLiteral("No Thumbnail"), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}
