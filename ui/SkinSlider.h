#pragma once
// The skin's track bar: its own range and position, a classic groove with a thumb or, in
// relative-drag mode, a knurled wheel; absolute or relative dragging with a speed factor,
// keyboard steps that wrap around, a linked numeric edit, and a posted WM_HSCROLL for every
// change. An empty or inverted range keeps the thumb at the start and key steps clamp there.

#include "platform/qt/WinTypes.h"

#include <QPointer>
#include <QWidget>

class CDC;

class CSkinSlider : public QWidget {
    Q_OBJECT

public:
    explicit CSkinSlider(QWidget* parent = nullptr);

    // Posts WM_HSCROLL(code, m_nPos) to the parent.
    virtual void Notify(int code);
    virtual int GetRangeMax() const { return m_nMax; }
    virtual int GetRangeMin() const { return m_nMin; }
    virtual void SetRangeMin(int min) { m_nMin = min; }
    virtual void SetRangeMax(int max) { m_nMax = max; }
    virtual void SetRange(int min, int max);
    virtual int GetPos() const { return m_nPos; }
    // Clamps unless m_bNoClamp, rewrites the buddy's text, redraws; no notification.
    virtual void SetPos(int pos);

    // For the buddy edit while the user types: clamps, redraws, notifies SB_ENDSCROLL.
    void SetPosAndNotify(int pos);
    void SetEnabled(bool enabled);
    bool IsSliderEnabled() const { return m_bEnabled; }
    void SetDragMode(bool relativeDrag, bool noClamp, float speed);
    void LinkBuddy(QWidget* edit, double scale, int offset);
    void LinkBuddyFloat(QWidget* edit, double divisor, int offset);
    void SetLineSize(int size) { m_nLineSize = size; }
    int GetLineSize() const { return m_nLineSize; }
    void SetPageSize(int size) { m_nPageSize = size; }
    int GetPageSize() const { return m_nPageSize; }

    void Paint(CDC& dc, const CRect& client);

    bool m_bNoClamp = false;
    CPoint m_ptDragStart;
    CPoint m_ptDragLast;
    float m_fDragSpeed = 1.0f;
    bool m_bRelativeDrag = false;
    bool m_bDragging = false;
    bool m_bChanged = false;
    int m_nDragStartPos = 0;
    COLORREF m_crBar = RGB(86, 152, 223);
    bool m_bFocus = false;
    bool m_bEnabled = true;
    int m_nPos = 255;
    int m_nMax = 255;
    int m_nMin = 0;
    QPointer<QWidget> m_pBuddy;
    bool m_bFloatText = false;
    double m_dScale = 1.0;
    int m_nOffset = 0;
    int m_nDecimals = 2;

    QSize sizeHint() const override { return {150, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool HasUsableRange() const { return m_nMax > m_nMin; }
    int ClampToRange(int pos) const;
    int PosFromPoint(int x) const;
    int StepPosition(int step) const;
    void UpdateBuddyText();
    void PaintClassic(CDC& dc, const CRect& client, int pos);
    void PaintWheel(CDC& dc, const CRect& client, int pos);

    int m_nLineSize = 1;
    int m_nPageSize = 20;
};
