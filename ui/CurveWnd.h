#pragma once
// The curve editor control: the points and table of a CCurveTable drawn as a filled curve over
// a checkerboard or rainbow backdrop; the user adds and drags points with the left button and
// deletes them with the right one, and the parent hears WM_HSCROLL(SB_ENDSCROLL) when an edit
// ends. Owners read the table (GetLut), look values up, sample the spline and store curve files.

#include "image/CurveTable.h"
#include "platform/base/SafeFileWriter.h"
#include "ui/CurveCanvas.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class CCurveWnd : public QWidget, public CCurveTable {
    Q_OBJECT

public:
    explicit CCurveWnd(QWidget* parent = nullptr);
    ~CCurveWnd() override;

    // Takes the placeholder's rectangle in parent's coordinates and the child id 123456,
    // allocates the canvas at that size (std::bad_alloc when it cannot), builds and shows.
    bool CreateOver(QWidget* parent, QWidget* placeholder);

    // (0, 0)-(1, 1), or (0, 0.5)-(1, 0.5) in mid-line mode; rebuilds and repaints.
    void ResetPoints();
    void SetMidLineMode(bool midLine);
    bool SetEditable(bool editable);
    void SetDisplayOptions(bool greyUnder, bool greyOver, bool histogram, bool weightedBackdrop);
    void SetHueBackdrop(bool enable, float skew);
    void ClearHistogram();
    virtual void EnableCurve(bool enable);
    // Backdrop, table, picture.
    void Rebuild();

    // FALSE when the file cannot be written; the old file stays.
    bool SaveCurve(const QString& path, LinkRule links) const;
    // FALSE when the file cannot be read or is not a sound curve; the curve stays as it was.
    bool LoadCurve(const QString& path);

    std::uint8_t m_histogram[256] = {};
    COLORREF m_crCurve = RGB(255, 0, 0);
    int m_nAlpha = 160;
    bool m_bGreyUnder = false;
    bool m_bGreyOver = false;
    bool m_bHistogram = false;
    bool m_bMidLine = false;
    bool m_bWeightedBackdrop = false;
    bool m_bEditable = true;
    bool m_bDragging = false;
    CPoint m_ptMouse;
    int m_nSelected = -1;
    std::unique_ptr<std::uint32_t[]> m_pHueBackdrop;

    const CCurveCanvas& Canvas() const { return m_canvas; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RenderCanvas();
    // The first point whose x lies within width / 30 pixels of the input a (0..255), or -1.
    int PointNear(int a) const;
    int InputAt(int x) const;
    void DragSelectedTo(const QPoint& position);
    void DeletePointNear(int x);
    void PaintHandles(class CDC& dc) const;
    void NotifyEnd();

    CCurveCanvas m_canvas;
    float m_fHueSkew = 0.0f;
};
