#pragma once
// Shows the document's display bitmap at 1:1, centred; a larger picture pans with the left
// mouse button or the scroll bars. Reports the visible part to the document and takes
// dropped files.

#include "app/CommandTarget.h"
#include "platform/qt/WinTypes.h"

#include <QAbstractScrollArea>

class CTonalithDoc;

class CTonalithView : public QAbstractScrollArea, public CCmdTarget {
    Q_OBJECT

public:
    explicit CTonalithView(CTonalithDoc* document, QWidget* parent = nullptr);

    CTonalithDoc* GetDocument() const { return m_pDocument; }

    void OnInitialUpdate();
    // The document changed: new bitmap size recentres, then repaint.
    void OnUpdate();
    void ResetScrollRange();
    void ReportVisibleRect();
    void CenterOn(double fx, double fy);

    // Margins the pan offsets stay within.
    int MarginX() const;
    int MarginY() const;

    bool OnCommand(int id) override;
    std::optional<bool> IsCommandEnabled(int id) const override;

    int m_nScrollX = 0;
    int m_nScrollY = 0;
    bool m_bDragging = false;
    CPoint m_ptLast;
    QSize m_sizeImage{0, 0};

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool HasPicture() const;
    void SetPan(int x, int y);
    void PaintPicture(QPainter& painter, const QRect& clip);

    CTonalithDoc* m_pDocument;
    bool m_bSettingScrollBars = false;
};
