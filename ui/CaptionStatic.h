#pragma once
// A coloured caption band with white bold text; it can act as an on/off toggle (the text then
// says " (Disabled)" while off) or as a latch that fires once. Owners set and read the members.

#include <QWidget>

class CCaptionStatic : public QWidget {
    Q_OBJECT

public:
    explicit CCaptionStatic(QWidget* parent = nullptr);

    bool m_bActive = true;
    int m_nToggle = -1;  // -1 not a toggle, 0 off, 1 on
    int m_nLatch = -1;   // -1 not a latch, 0 armed, 1 fired
    bool m_bClicked = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
