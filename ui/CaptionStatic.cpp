/*
 * Paints the caption band and handles clicks. The fill colour depends on whether the band is
 * active and on its alignment style. A left click on an active band flips a toggle between 0 and
 * 1; otherwise it fires an armed latch once and sets m_bClicked for the owner to read.
 */
#include "ui/CaptionStatic.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WindowText.h"

#include <QMouseEvent>

namespace {
COLORREF BandColor(bool active, unsigned style)
{
    if (!active)
        return RGB(192, 192, 224);
    // Right- and centre-aligned styles get their own colours; every other style is blue.
    switch (style & SS_TYPEMASK) {
    case SS_RIGHT: return RGB(128, 128, 192);
    case SS_CENTER: return RGB(192, 128, 128);
    default: return RGB(86, 152, 233);
    }
}
}  // namespace

// Opaque painting is valid because paintEvent fills the whole client rectangle first.
CCaptionStatic::CCaptionStatic(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CCaptionStatic::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    CRect client(0, 0, width(), height());
    dc.FillSolidRect(client, BandColor(m_bActive, GetWindowStyle(this)));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    dc.SelectFont(font);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    QString text = GetWindowText(this);
    if (m_nToggle == 0)
        text += QStringLiteral(" (Disabled)");
    dc.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CCaptionStatic::mousePressEvent(QMouseEvent* event)
{
    // Cleared on every press, so only the press that fires the latch leaves it true.
    m_bClicked = false;
    if (m_bActive && event->button() == Qt::LeftButton) {
        // A toggle flips 0 to 1 and 1 to 0; toggles never reach the latch branch.
        if (m_nToggle == 0 || m_nToggle == 1) {
            m_nToggle = 1 - m_nToggle;
            update();
        } else if (m_nLatch == 0) {
            m_nLatch = 1;
            m_bClicked = true;
            update();
        }
    }
    QWidget::mousePressEvent(event);
}
