#pragma once
// A scrollable grid of captioned pictures for the pickers and lists: hover, click and double
// click are reported to the parent as WM_HSCROLL(SB_ENDSCROLL, item index); dragging scrolls
// the content with an elastic spring-back at both ends; the owner forwards the mouse wheel
// through ScrollByWheel. A knurled wheel strip right of the cells shows the scrolling.
// Painting touches only the rows in view, so long lists scroll smoothly.

#include "image/BitmapImage.h"
#include "platform/qt/WinTypes.h"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class CDC;

struct ThumbnailGridItem {
    QString name;
    CBitmapImage picture;
    QImage rendered;  // the picture as drawn, made once when the item is added
};

class CThumbnailGrid : public QWidget {
    Q_OBJECT

public:
    explicit CThumbnailGrid(QWidget* parent = nullptr);
    ~CThumbnailGrid() override;

    // Creates the grid over the placeholder once (child id 123456); later calls only show it.
    bool CreateOver(QWidget* parent, QWidget* placeholder);
    // Stops the spring-back, hides the window and deletes every item.
    void Destroy();
    bool IsCreated() const { return m_bCreated; }
    void SetColumns(int columns) { m_nColumns = columns; }

    // Appends an item; with fit the picture is resampled to the cell's picture area.
    void AddItem(const CBitmapImage* picture, const QString& name, bool fit);
    // Gives the item a picture after it was added (one read beside the window); an empty
    // picture or an index out of range changes nothing. The caller repaints.
    void SetItemPicture(int index, const CBitmapImage& picture, bool fit);
    void RemoveAll();
    int GetCount() const { return int(m_items.size()); }
    // The item shows a picture (false for an index out of range).
    bool HasItemPicture(int index) const { return IsItem(index) && m_items[std::size_t(index)]->picture.HasPixels(); }
    // Empty for an index out of range.
    QString GetItemName(int index) const;
    // The text shown under item index's picture: short names as set, "&&" shown as one "&"
    // and a single "&" as itself, as the buttons show them. Empty for an index out of range.
    QString GetItemCaption(int index) const;
    // The picture area of a cell; 10 x 10 without a window.
    QSize GetThumbnailSize() const;
    void SelectItem(int index);
    void EnsureVisible();
    // One 20-pixel step per wheel message; false without a window.
    bool ScrollByWheel(unsigned flags, short delta, int x, int y);
    void NotifyParent(int code, int data);
    // The item at a client point, -1 outside the existing items.
    int HitTest(int x, int y) const;

    // Timer 1: one step of the spring-back.
    void OnTimer(int id);
    bool IsSpringBackRunning() const { return m_springTimer.isActive(); }

    void Paint(CDC& dc, const CRect& client);
    // Cells drawn by the last paint.
    int PaintedCellCount() const { return m_nPaintedCells; }

    int m_nHover = -1;
    bool m_bDoubleClick = false;
    bool m_bFrame = false;
    bool m_bDragging = false;
    int m_nScroll = 0;
    int m_nMinScroll = 10;
    int m_nSelected = -1;
    CPoint m_ptPress;
    CPoint m_ptLast;
    float m_fAspect = 0.75f;
    bool m_bShortNames = false;
    int m_nColumns = 4;
    bool m_bOverStrip = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int CellWidth() const;
    int RowHeight() const;
    int RowCount() const;
    bool InCells(int x) const { return x < m_nColumns * CellWidth(); }
    bool IsItem(int index) const { return index >= 0 && index < GetCount(); }
    void UpdateCursor();
    void PaintCell(CDC& dc, int index, const CRect& cell);
    void PaintStrip(CDC& dc, const CRect& client);
    void StartSpringBackIfNeeded(int clientBottom);

    std::vector<std::unique_ptr<ThumbnailGridItem>> m_items;
    QTimer m_springTimer;
    bool m_bCreated = false;
    int m_nPaintedCells = 0;
};
