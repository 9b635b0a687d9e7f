#pragma once
// A device context with GDI's pixel rules over a QPainter: rectangles exclude their right and
// bottom edges, LineTo excludes its end point, FrameRect draws one pixel inside the rectangle,
// and clipping is a region of whole pixels. Antialiasing stays off.

#include "platform/qt/WinConstants.h"
#include "platform/qt/WinTypes.h"

#include <QFont>
#include <QRegion>
#include <QString>

#include <vector>

class QPainter;

class CDC {
public:
    // Draws through painter; bounds is the drawable area in logical coordinates.
    CDC(QPainter* painter, const CRect& bounds);
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QPainter* Painter() const { return m_painter; }

    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(const CRect& rect, COLORREF color);
    void Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight);
    void SetPixel(int x, int y, COLORREF color);

    // The selected one-pixel solid pen; returns the previous colour.
    COLORREF SetPenColor(COLORREF color);
    CPoint MoveTo(int x, int y);
    void LineTo(int x, int y);

    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    QFont SelectFont(const QFont& font);
    const QFont& GetFont() const { return m_font; }
    // DT_* formats; with DT_CALCRECT measures into rect and draws nothing. Returns the height.
    int DrawText(const QString& text, CRect* rect, unsigned format);

    // The clip region's bounding box; the drawable area when nothing was clipped.
    CRect GetClipBox() const;
    void ExcludeClipRect(const CRect& rect);
    void IntersectClipRect(const CRect& rect);
    void ResetClip();

    int SaveDC();
    // Restores the state saved by SaveDC (-1: the last one).
    bool RestoreDC(int saved);

protected:
    CDC() = default;
    void Attach(QPainter* painter, const CRect& bounds);

private:
    struct State {
        QRegion clip;
        bool clipped;
        COLORREF pen, text, back;
        int bkMode;
        QFont font;
    };

    void ApplyClip();
    QRegion CurrentClip() const;
    void FillPixels(int x, int y, int cx, int cy, COLORREF color);

    QPainter* m_painter = nullptr;
    CRect m_bounds;
    QRegion m_clip;
    bool m_clipped = false;
    CPoint m_current;
    COLORREF m_pen = 0;
    COLORREF m_textColor = 0;
    COLORREF m_backColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    QFont m_font;
    std::vector<State> m_saved;
};

QColor ColorFromColorRef(COLORREF color);
COLORREF ColorRefFromColor(const QColor& color);
