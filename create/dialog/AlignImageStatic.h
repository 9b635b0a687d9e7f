#pragma once
// The large picture of the Align Files dialog: the picture pair the dialog renders, with the
// reference's frame and black margins, displacement lines with their dotted bisectors and
// intersections, the pins, the rotation-centre cross and the mean difference of the Diff view.
// Dragging pans the view (scroll notifications to the dialog); with a mask tool, left-button
// strokes paint or erase the anti-ghosting mask through the owner.

#include "create/core/AlignOverlay.h"
#include "image/BitmapImage.h"
#include "platform/qt/WinTypes.h"

#include <QCursor>
#include <QWidget>

#include <vector>

class CDC;
class CPinList;

// What the work area asks of its dialog.
class IAlignWorkAreaOwner {
public:
    virtual ~IAlignWorkAreaOwner() = default;
    // x, y relative to the view centre in work-area pixels.
    virtual void PaintMaskStroke(int x, int y, bool paint, bool continuing) = 0;
    virtual CPoint GetViewPosition() const = 0;
};

class CAlignImageStatic : public QWidget {
    Q_OBJECT

public:
    enum Tool { kToolPan = -1, kToolPaint = 1, kToolErase = 2 };

    explicit CAlignImageStatic(QWidget* parent = nullptr);
    ~CAlignImageStatic() override;

    // Takes the placeholder's rectangle in parent's coordinates and shows.
    bool CreateOver(QWidget* parent, QWidget* placeholder);
    // The picture at the client size, 24 bits.
    void FitImage();
    void AddLine(int x1, int y1, int x2, int y2);
    void ClearLines();
    void SetToolMode(int tool);

    // The paint code, for the widget and for tests.
    void Paint(CDC& dc, const CRect& client);
    WorkAreaMapping Mapping() const;

    CBitmapImage m_image;
    std::vector<AlignLine> m_lines;
    std::vector<AlignLine> m_intersections;
    const CPinList* m_pPins = nullptr;
    int m_nToolMode = kToolPan;
    bool m_bPreview = false;
    bool m_bDragging = false;
    CPoint m_ptDragStart;
    bool m_bRightButton = false;
    IAlignWorkAreaOwner* m_pOwner = nullptr;
    CPoint m_ptViewAtDragStart;
    CPoint m_ptPan;
    CPoint m_ptView;
    int m_nReferenceWidth = 0;
    int m_nReferenceHeight = 0;
    // Pins are stored in the current picture's pixels; its size places them.
    int m_nCurrentWidth = 0;
    int m_nCurrentHeight = 0;
    CPoint m_ptRotation;
    float m_fDifference = 0.0f;
    int m_nZoom = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintReferenceFrame(CDC& dc, const CRect& client, const WorkAreaMapping& map);
    void PaintLines(CDC& dc, const WorkAreaMapping& map);
    void PaintPins(CDC& dc, const WorkAreaMapping& map);
    void OnLeftButtonDown(const QPoint& point, bool shift);
    void OnRightButtonDown(const QPoint& point);
    void OnLeftButtonUp(const QPoint& point);
    void OnRightButtonUp(const QPoint& point);
    void StartPan(const QPoint& point, int code);
    void EndPan(const QPoint& point);
    // The view position the drag from m_ptDragStart to point asks for.
    CPoint PanFor(const QPoint& point) const;
    void RefreshCursor(bool shift);
    bool PaintsWith(bool shift) const { return !(m_nToolMode == kToolErase || shift); }

    QCursor m_cursorHand;
    QCursor m_cursorPaint;
    QCursor m_cursorErase;
};
