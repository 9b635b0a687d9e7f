#pragma once
// A small window that shows a two-colour gradient inside a black frame, made over a placeholder.

#include "platform/qt/WinTypes.h"

#include <QWidget>

class CGradientBar : public QWidget {
    Q_OBJECT

public:
    explicit CGradientBar(QWidget* parent = nullptr);

    // Takes the placeholder's rectangle in parent's coordinates, the child id 123456, and shows.
    bool CreateOver(QWidget* parent, QWidget* placeholder);
    // The caller repaints.
    void SetColors(COLORREF first, COLORREF second, bool horizontal);

    QWidget* m_pParent = nullptr;
    COLORREF m_crFirst = RGB(0, 0, 0);
    COLORREF m_crSecond = RGB(255, 255, 255);
    bool m_bHorizontal = true;

protected:
    void paintEvent(QPaintEvent* event) override;
};
