#pragma once
// The shaded picker: a marker over a lit surface (a sphere, or a flat field with a cross-hair)
// whose light follows the marker and whose colours can come from corner colours. The parent
// hears WM_HSCROLL code 5 while the marker is dragged and 8 when it is released.

#include "platform/qt/WinTypes.h"
#include "tonemap/dialogcore/MixerShading.h"

#include <QImage>
#include <QWidget>

#include <vector>

class CMixerTriangle : public QWidget {
    Q_OBJECT

public:
    using ColorCallback = std::uint32_t (*)(int x, int y);

    explicit CMixerTriangle(QWidget* parent = nullptr);

    bool CreateOver(QWidget* parent, QWidget* placeholder);
    void AddCorner(int x, int y, COLORREF color);
    void SetColorCallback(ColorCallback callback) { m_pfnColor = callback; }
    // Clamps into the ranges, stores and re-renders the picture (no repaint request).
    void SetMarker(int x, int y);
    int GetMarkerX() const { return m_markerX; }
    int GetMarkerY() const { return m_markerY; }
    void SetSphere(bool sphere);

    // The whole control as it paints, for tests and the gallery.
    QImage Grab();

    bool m_bDragging = false;
    bool m_bSphere = true;
    bool m_bImageMode = true;
    bool m_bShowMarker = true;
    bool m_bEnabled = true;
    COLORREF m_lightColor = RGB(151, 70, 70);
    COLORREF m_specularColor = RGB(255, 255, 255);
    COLORREF m_baseColor = RGB(16, 17, 20);
    int m_xMin = 0, m_xMax = 255, m_yMin = 0, m_yMax = 255;
    int m_markerX = 128, m_markerY = 128;
    CRect m_markerRect;
    double m_diffuse = 0.6;
    double m_specular = 0.7;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Paint(class CDC& dc);
    void RenderPicture();
    void MoveMarkerTo(const QPoint& position);
    CRect MarkerRectFor(const QRect& client) const;

    std::vector<MixerCorner> m_corners;
    ColorCallback m_pfnColor = nullptr;
    QImage m_picture;
    std::vector<std::uint32_t> m_colorField;
};
