#pragma once
// The skin's numeric edit: a one-pixel border on the light edit background, the buddy of a
// slider, setting the slider from the number typed. A read-only one looks the same but takes no
// input; only the program sets its text.

#include "platform/qt/WinTypes.h"

#include <QLineEdit>
#include <QPointer>

class CSkinSlider;

class CSkinEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CSkinEdit(QWidget* parent = nullptr);

    // Swaps the client edge for a border (the edit shrinks by 2 x 3 pixels) and takes over the
    // template's read-only state.
    void PreSubclassWindow();
    void LinkSlider(CSkinSlider* slider, double scale, int offset);
    void LinkSliderFloat(CSkinSlider* slider, double multiplier, int offset);
    // Reads the whole text as a number and moves the linked slider there.
    void UpdateLinkedSlider();

    COLORREF m_crBack = RGB(203, 207, 218);
    bool m_bReadOnly = false;
    QPointer<CSkinSlider> m_pSlider;
    bool m_bFloatInput = false;
    double m_dScale = 1.0;
    int m_nOffset = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};
