/*
 * Shows a copy of a picture in its own window, sized to the picture plus a fixed frame. Create
 * records the image, builds the window and sizes it. On each resize the picture control is placed
 * at a fixed offset. Any horizontal-scroll notification closes the window after the base handler
 * has run.
 */
#include "tonemap/dialog/FinePreviewWnd.h"

#include "res/Resource.h"

#include <QResizeEvent>

namespace {
// Frame room: 10 = 5 left + 5 right and 35 = 30 above + 5 below, so a 400x300 picture gets a
// 410x335 window.
constexpr int kExtraWidth = 10;
constexpr int kExtraHeight = 35;
constexpr int kPictureLeft = 5;
constexpr int kPictureTop = 30;
}  // namespace

CFinePreviewWnd::CFinePreviewWnd() : CPictureWnd(IDD_FINE_PREVIEW) {}

bool CFinePreviewWnd::Create(QWidget* parent, const CBitmapImage* image, const QString& caption)
{
    // Must be set before the window is created, since OnInitDialog copies from it; image must not
    // be null, as its size is read below.
    m_pImage = image;
    if (!CSkinDialog::Create(IDD_FINE_PREVIEW, parent))
        return false;
    m_nImageWidth = image->GetWidth();
    m_nImageHeight = image->GetHeight();
    resize(m_nImageWidth + kExtraWidth, m_nImageHeight + kExtraHeight);
    setWindowTitle(caption);
    if (parent)
        CenterWindow(parent);
    update();
    return true;
}

bool CFinePreviewWnd::OnInitDialog()
{
    CPictureWnd::OnInitDialog();
    if (m_pImage)
        m_preview.m_image.CopyFrom(*m_pImage);
    show();
    return true;
}

void CFinePreviewWnd::resizeEvent(QResizeEvent* event)
{
    CSkinDialog::resizeEvent(event);
    // Resizes can arrive before the picture control exists.
    if (m_preview.IsWindowCreated())
        m_preview.setGeometry(kPictureLeft, kPictureTop, m_nImageWidth, m_nImageHeight);
}

void CFinePreviewWnd::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    CSkinDialog::OnHScroll(code, pos, sender);
    DestroyWindow();
}
