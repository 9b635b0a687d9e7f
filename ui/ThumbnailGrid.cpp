/*
 * Draws and drives a grid of captioned pictures in m_nColumns columns, each row as tall as the
 * cell width times m_fAspect, with a knurled strip filling the space right of the cells. A press
 * selects an item; a move of more than five pixels turns the press into a vertical drag that
 * shifts m_nScroll; release or double click on an item reports SB_ENDSCROLL with its index. Each
 * paint recomputes m_nMinScroll from the content height and, when the content sits past either end
 * and no drag is in progress, starts a 15 ms timer whose ticks ease m_nScroll back. Each item owns
 * its picture and a QImage drawn once from it.
 */
#include "ui/ThumbnailGrid.h"

#include "platform/qt/DcKitCanvas.h"
#include "platform/qt/FillGradientRect.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "ui/PlaceholderControl.h"
#include "ui/SkinPalette.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Id passed by the timer's slot and checked in OnTimer.
constexpr int kSpringTimer = 1;
constexpr int kSpringMs = 15;
// Vertical distance in pixels from the press point that a move must reach before it scrolls.
constexpr int kDragThreshold = 5;
constexpr int kWheelStep = 20;
// Height in pixels of the caption band at the bottom of each cell.
constexpr int kCaptionRows = 13;
constexpr COLORREF kCellFrame = RGB(64, 64, 64);
constexpr COLORREF kLightText = RGB(220, 220, 220);
constexpr COLORREF kStripEnd = RGB(98, 105, 121);
constexpr COLORREF kStripFrame = RGB(28, 25, 25);

// The cursor shown while the content is dragged.
const Qt::CursorShape kDragCursor = Qt::ClosedHandCursor;

// Draws the picture once into an RGB32 image through an offscreen DC. A picture without pixels
// gives a null image, which PaintCell skips.
QImage Rendered(const CBitmapImage& picture)
{
    if (!picture.HasPixels())
        return {};
    QImage image(picture.GetWidth(), picture.GetHeight(), QImage::Format_RGB32);
    {
        // The inner scope destroys the DC and canvas before the image is returned.
        COffscreenDC dc(&image);
        CDcKitCanvas canvas(dc);
        picture.Draw(canvas, 0, 0);
    }
    return image;
}

// End colour of the strip, shifted toward red as the pull grows and clamped to 0..255; m = 10
// gives RGB(108, 95, 111).
COLORREF PulledEnd(int m)
{
    return RGB(std::min(255, 98 + m), std::max(0, 105 - m), std::max(0, 121 - m));
}
}  // namespace

CThumbnailGrid::CThumbnailGrid(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_springTimer.setInterval(kSpringMs);
    connect(&m_springTimer, &QTimer::timeout, this, [this]() { OnTimer(kSpringTimer); });
}

CThumbnailGrid::~CThumbnailGrid() = default;

// The first call places the grid over the placeholder. A failure leaves m_bCreated false, so a
// later call tries again.
bool CThumbnailGrid::CreateOver(QWidget* parent, QWidget* placeholder)
{
    if (m_bCreated) {
        show();
        return true;
    }
    m_bCreated = CreateOverPlaceholder(this, parent, placeholder);
    return m_bCreated;
}

void CThumbnailGrid::Destroy()
{
    m_springTimer.stop();
    hide();
    m_bCreated = false;
    RemoveAll();
}

// Eight pixels are kept free for the strip: width 408 with 4 columns gives cells of 100. Zero
// columns gives 0, which the callers treat as no layout.
int CThumbnailGrid::CellWidth() const { return m_nColumns > 0 ? (width() - 8) / m_nColumns : 0; }

// Example: a cell width of 100 with aspect 0.75 gives rows of 75.
int CThumbnailGrid::RowHeight() const { return int(float(CellWidth()) * m_fAspect); }

// Rows 0 .. (n - 1) / columns, as the layout counts them (one row even without items).
int CThumbnailGrid::RowCount() const { return m_nColumns > 0 ? (GetCount() - 1) / m_nColumns + 1 : 0; }

void CThumbnailGrid::AddItem(const CBitmapImage* picture, const QString& name, bool fit)
{
    auto item = std::make_unique<ThumbnailGridItem>();
    item->name = name;
    m_items.push_back(std::move(item));
    // A null picture leaves the item without pixels and without a rendered image.
    if (picture)
        SetItemPicture(GetCount() - 1, *picture, fit);
}

void CThumbnailGrid::SetItemPicture(int index, const CBitmapImage& picture, bool fit)
{
    if (!IsItem(index) || !picture.HasPixels())
        return;
    ThumbnailGridItem& item = *m_items[std::size_t(index)];
    const int cw = CellWidth(), rh = RowHeight();
    const int pw = picture.GetWidth(), ph = picture.GetHeight();
    // Example: a 100 x 75 cell and a 400 x 300 picture give h = 75, which exceeds 75 - 17 = 58 (17
    // pixels are kept for the caption), so h = 58 and w = 58 * 400 / 300 = 77. The 64-bit products
    // keep large pictures from overflowing.
    if (fit && cw > 0) {
        int w = cw, h = int(std::int64_t(cw) * ph / pw);
        if (h > rh - 17) {
            h = rh - 17;
            w = int(std::int64_t(h) * pw / ph);
        }
        // The floor of one pixel keeps the resample target valid when rows are very short.
        item.picture.Resample(picture, std::max(1, w), std::max(1, h), 2);
    } else {
        item.picture.CopyFrom(picture);
    }
    // The rendered image is rebuilt whenever the picture is set, so painting never draws the
    // picture itself.
    item.rendered = Rendered(item.picture);
}

void CThumbnailGrid::RemoveAll()
{
    m_items.clear();
    // The hovered item is gone; the next mouse move finds the new one.
    m_nHover = -1;
}

QString CThumbnailGrid::GetItemName(int index) const { return IsItem(index) ? m_items[std::size_t(index)]->name : QString(); }

// Example: a cell width of 100 gives {92, int(92 * 0.75 - 13)} = {92, 56}.
QSize CThumbnailGrid::GetThumbnailSize() const
{
    if (!m_bCreated)
        return {10, 10};
    const int cw = CellWidth();
    return {cw - 8, int(float(cw - 8) * m_fAspect - float(kCaptionRows))};
}

void CThumbnailGrid::SelectItem(int index)
{
    m_nSelected = index;
    EnsureVisible();
}

// Example: row height 75, view height 200, selected row 3: the row's bottom at 0 + 300 exceeds
// 200, so the scroll becomes 200 - 300 = -100. A row above the top is aligned to the top instead.
void CThumbnailGrid::EnsureVisible()
{
    const int rh = RowHeight();
    if (m_nSelected >= 0 && m_nColumns > 0 && rh > 0) {
        const int row = m_nSelected / m_nColumns;
        if (m_nScroll + rh * (row + 1) > height())
            m_nScroll = height() - rh * (row + 1);
        else if (m_nScroll + rh * row < 0)
            m_nScroll = -rh * row;
    }
    update();
}

// Only the sign of delta counts. The lower limit applies only when m_nMinScroll is negative, that
// is when the content is taller than the view; the upper limit is 0.
bool CThumbnailGrid::ScrollByWheel(unsigned, short delta, int, int)
{
    if (!m_bCreated)
        return false;
    if (delta == 0)
        return true;
    m_nScroll += delta > 0 ? kWheelStep : -kWheelStep;
    if (m_nMinScroll < 0 && m_nScroll < m_nMinScroll)
        m_nScroll = m_nMinScroll;
    if (m_nScroll > 0)
        m_nScroll = 0;
    update();
    return true;
}

void CThumbnailGrid::NotifyParent(int code, int data) { PostHScroll(this, code, data); }

// y is turned into content coordinates by removing the scroll. Points right of the cells, above
// the content or on the empty cells of the last row give -1.
int CThumbnailGrid::HitTest(int x, int y) const
{
    const int cw = CellWidth(), rh = RowHeight();
    if (cw <= 0 || rh <= 0 || x < 0 || !InCells(x) || y - m_nScroll < 0)
        return -1;
    const int index = m_nColumns * ((y - m_nScroll) / rh) + x / cw;
    return IsItem(index) ? index : -1;
}

void CThumbnailGrid::UpdateCursor()
{
    // The drag cursor appears only once a drag has scrolled (which clears the selection) and the
    // press did not start on the strip.
    if (m_bDragging && m_nSelected == -1 && !m_bOverStrip)
        setCursor(kDragCursor);
    else
        unsetCursor();
}

void CThumbnailGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_bOverStrip = false;
    m_bDoubleClick = false;
    m_bDragging = true;
    m_ptPress = m_ptLast = {pos.x(), pos.y()};
    // A press in the cells selects the item under it, or -1 on an empty cell; a press on the strip
    // only marks m_bOverStrip, which keeps the drag cursor off.
    if (InCells(pos.x())) {
        m_nSelected = HitTest(pos.x(), pos.y());
    } else {
        m_bOverStrip = true;
        UpdateCursor();
    }
    update();
}

void CThumbnailGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_bDragging) {
        // Moves within the threshold change nothing, so a small jitter stays a click. m_ptLast
        // starts at the press point, so the first scrolling step includes the whole threshold
        // distance.
        if (std::abs(pos.y() - m_ptPress.y) < kDragThreshold)
            return;
        // Moving far enough turns the press into a drag: no click any more.
        m_nScroll += pos.y() - m_ptLast.y;
        m_ptLast.y = pos.y();
        m_nSelected = -1;
        UpdateCursor();
        update();
        return;
    }
    // Without a button held, moves only track the hovered item and the strip; the cursor is
    // updated only when the pointer crosses between cells and strip.
    const bool wasOverStrip = m_bOverStrip;
    if (InCells(pos.x())) {
        m_bOverStrip = false;
        const int hover = HitTest(pos.x(), pos.y());
        if (hover != m_nHover) {
            m_nHover = hover;
            update();
        }
    } else {
        m_bOverStrip = true;
    }
    if (wasOverStrip != m_bOverStrip)
        UpdateCursor();
}

void CThumbnailGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_bOverStrip = false;
    // A release counts as a click only while the selection survived, that is when no drag cleared
    // it.
    if (m_bDragging && IsItem(m_nSelected)) {
        NotifyParent(SB_ENDSCROLL, m_nSelected);
    } else if (m_bDragging) {
        m_bDragging = false;
        UpdateCursor();
    }
    m_bDragging = false;
    update();
}

void CThumbnailGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // A double click off any item only ends the drag state.
    if (!IsItem(m_nSelected)) {
        m_bDragging = false;
        UpdateCursor();
        update();
        return;
    }
    // The owner tells the second notification apart by m_bDoubleClick.
    m_bDoubleClick = true;
    NotifyParent(SB_ENDSCROLL, m_nSelected);
    m_bDragging = false;
}

// The timer stops on every tick; update leads to a paint whose StartSpringBackIfNeeded restarts it
// while the content is still out of range. Example at the bottom: m_nMinScroll -100 and scroll
// -150 give a distance of 50, so the scroll moves to -140. At the top, 30 goes 21, 15, 10, 7, 5,
// 3, then 0.
void CThumbnailGrid::OnTimer(int id)
{
    if (id != kSpringTimer)
        return;
    m_springTimer.stop();
    if (m_nScroll < 0 && m_nScroll < m_nMinScroll) {
        // When the content is shorter than the view, m_nMinScroll is positive, so the target is 0.
        const int target = std::min(m_nMinScroll, 0);
        const int distance = target - m_nScroll;
        m_nScroll = distance > 4 ? int(distance / 5.0 + m_nScroll) : target;
    }
    if (m_nScroll > 0) {
        m_nScroll = int(m_nScroll / 1.4);
        if (m_nScroll >= 1 && m_nScroll <= 4)
            m_nScroll = 0;
    }
    update();
}

void CThumbnailGrid::StartSpringBackIfNeeded(int clientBottom)
{
    // Example: client bottom 200 with four rows of 75 gives 200 - 300 = -100.
    m_nMinScroll = clientBottom - RowHeight() * RowCount();
    if (!m_bDragging && (m_nScroll > 0 || (m_nScroll < 0 && m_nScroll < m_nMinScroll)))
        m_springTimer.start();
}

void CThumbnailGrid::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    Paint(dc, CRect(0, 0, width(), height()));
}

void CThumbnailGrid::Paint(CDC& dc, const CRect& client)
{
    // Every paint checks the ends, so each frame can start the next spring-back step.
    StartSpringBackIfNeeded(client.bottom);
    dc.FillSolidRect(client, SkinPalette::kPanel);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setStyleHint(QFont::SansSerif);
    dc.SelectFont(font);
    dc.SetBkMode(TRANSPARENT);

    m_nPaintedCells = 0;
    const int cw = CellWidth(), rh = RowHeight();
    if (cw > 0 && rh > 0) {
        // Only the rows in view: the cost of a frame does not grow with the list.
        const int firstRow = std::max(0, (client.top - m_nScroll) / rh);
        const int lastRow = std::min(RowCount() - 1, (client.bottom - 1 - m_nScroll) / rh);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = 0; column < m_nColumns; ++column) {
                const CRect cell(column * cw, m_nScroll + row * rh, (column + 1) * cw, m_nScroll + (row + 1) * rh);
                if (cell.Intersects(client)) {
                    PaintCell(dc, row * m_nColumns + column, cell);
                    ++m_nPaintedCells;
                }
            }
    }
    PaintStrip(dc, client);
    if (m_bFrame)
        dc.FrameRect(client, kStripFrame);
}

// Example with short names: "dir/my_file.png" loses ".png", then the folder, and becomes "my
// file".
QString CThumbnailGrid::GetItemCaption(int index) const
{
    if (!IsItem(index))
        return {};
    QString caption = m_items[std::size_t(index)]->name;
    caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (!m_bShortNames)
        return caption;
    const qsizetype dot = caption.lastIndexOf(u'.');
    if (dot >= 0)
        caption.truncate(dot);
    const qsizetype slash = std::max(caption.lastIndexOf(u'\\'), caption.lastIndexOf(u'/'));
    if (slash >= 0)
        caption = caption.mid(slash + 1);
    caption.replace(u'_', u' ');
    return caption;
}

void CThumbnailGrid::PaintCell(CDC& dc, int index, const CRect& cell)
{
    // Dark selection marks the selected item, or the hovered one during a drag; plain hover gets
    // the lighter selection colour.
    COLORREF fill = SkinPalette::kPanel, text = RGB(0, 0, 0);
    // The empty cells that fill the last row are never highlighted.
    if (IsItem(index) && (index == m_nSelected || (m_bDragging && index == m_nHover)))
        fill = SkinPalette::kSelectionDark, text = kLightText;
    else if (IsItem(index) && index == m_nHover)
        fill = SkinPalette::kSelection, text = kLightText;
    dc.FillSolidRect(cell, fill);
    dc.FrameRect(cell, kCellFrame);
    if (!IsItem(index))
        return;
    const ThumbnailGridItem& item = *m_items[std::size_t(index)];
    CRect caption(cell.left, cell.bottom - kCaptionRows, cell.right, cell.bottom);
    dc.SetTextColor(text);
    dc.DrawText(GetItemCaption(index), &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (!item.rendered.isNull()) {
        const int x = cell.left + (cell.Width() - item.rendered.width()) / 2;
        // The picture is centred horizontally and vertically centred between the cell top and 10
        // pixels above its bottom, one pixel lower. Top 0, bottom 75 and height 56 give y = 0 -
        // (56 - 65) / 2 + 1 = 5.
        const int y = cell.top - (item.rendered.height() + cell.top - (cell.bottom - 10)) / 2 + 1;
        dc.Painter()->drawImage(x, y, item.rendered);
    }
}

void CThumbnailGrid::PaintStrip(CDC& dc, const CRect& client)
{
    // The cells never cover more than the width minus 8, so with columns set the strip, starting
    // one pixel inside the cells, is at least 9 pixels wide.
    const CRect strip(m_nColumns * CellWidth() - 1, client.top, client.right, client.bottom);
    if (strip.IsRectEmpty())
        return;
    // How far the content is pulled past an end: case 1 up past the last row, case 2 down past the top.
    int pull = 0, middle = (client.top + client.bottom) / 2;
    COLORREF top = kStripEnd, bottom = kStripEnd;
    // While dragging past an end, the gradient's dividing line moves against the pull and that end
    // reddens. A pull of 150 gives m = 10.
    if (m_bDragging && m_nScroll < m_nMinScroll && m_nScroll < 0) {
        pull = m_nMinScroll - m_nScroll;
        middle -= pull;
        bottom = PulledEnd(pull / 15);
    } else if (m_bDragging && m_nScroll > 0) {
        pull = m_nScroll;
        middle += pull;
        top = PulledEnd(pull / 15);
    }
    const int m = pull / 15;
    // During a drag the centre brightens by 12, to RGB(197, 200, 212).
    const int d = m_bDragging ? -12 : 0;
    const COLORREF centre = RGB(185 - d, 188 - d, 200 - d);
    const int line = std::clamp(middle, strip.top, strip.bottom);
    const CRect upper(strip.left, strip.top, strip.right, line), lower(strip.left, line, strip.right, strip.bottom);
    FillGradientRect(&dc, &upper, top, centre, false);
    FillGradientRect(&dc, &lower, centre, bottom, false);

    const int half = (client.top + client.bottom) / 2;
    const CRect leftUpper(strip.left, client.top, strip.left + 2, half), leftLower(strip.left, half, strip.left + 2, client.bottom);
    const CRect rightUpper(strip.right - 2, client.top, strip.right, half), rightLower(strip.right - 2, half, strip.right, client.bottom);
    FillGradientRect(&dc, &leftUpper, RGB(118, 125, 141), RGB(205, 208, 220), false);
    FillGradientRect(&dc, &leftLower, RGB(205, 208, 220), RGB(118, 125, 141), false);
    FillGradientRect(&dc, &rightUpper, RGB(58, 65, 81), RGB(145, 148, 160), false);
    FillGradientRect(&dc, &rightLower, RGB(145, 148, 160), RGB(58, 65, 81), false);

    // Knurl lines that travel with the content.
    const int spacing = pull / 50 + 6;
    // The phase follows the scroll so the lines move with the content. The % operator keeps the
    // sign of m_nScroll, so a negative scroll shifts the lines upward.
    const int phase = m_nScroll % spacing;
    const int height = client.Height(), h = std::max(1, height / 2);
    for (int s = 0; s < height; s += spacing) {
        COLORREF color;
        if (pull > 0) {
            color = RGB(std::max(0, 98 - m), std::max(0, 105 - m), std::max(0, 121 - m));
        } else {
            // Grey falls from 135 at the middle to 95 at the top and bottom; while pulled, the
            // lines take one flat colour that darkens with the pull.
            const int g = std::max(0, int(135.0f - 40.0f * float(std::abs(s - h)) / float(h)));
            color = RGB(g, g, g);
        }
        dc.FillSolidRect(strip.left + 3, client.top + s + phase, strip.Width() - 6, 1, color);
    }
    dc.FrameRect(strip, kStripFrame);
}
