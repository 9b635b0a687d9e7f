#pragma once
// The progress bar of the progress window: a pale bevelled bar in shades of the system
// highlight colour on the skin's panel colour.

#include "platform/qt/WinTypes.h"

#include <QWidget>

class CDC;

class CShadedProgressCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CShadedProgressCtrl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Returns the previous position.
    int SetPos(int pos);
    int GetPos() const { return m_nPos; }
    void SetStep(int step) { m_nStep = step; }
    int StepIt();

    void Paint(CDC& dc, const CRect& client);

    COLORREF m_crBase;
    COLORREF m_crLight1, m_crLight2, m_crLight3;
    COLORREF m_crDark1, m_crDark2;
    COLORREF m_crDarkShadow, m_crMidShadow, m_crShadow;

    QSize sizeHint() const override { return {231, 21}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintBevel(CDC& dc, int a, int b, int c, int d);

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nStep = 10;
};
