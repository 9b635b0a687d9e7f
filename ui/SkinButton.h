#pragma once
// The owner-drawn push button, check box and radio button of the skin. It keeps its own check
// state, draws gradient bodies that follow hover, press, focus and disabled state, keeps radio
// groups consistent and enables a list of dependent windows with its check state.

#include "platform/qt/WinTypes.h"

#include <QAbstractButton>
#include <QPointer>

#include <vector>

class CDC;

class CSkinButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CSkinButton(QWidget* parent = nullptr);

    // Reads the template style into the look flags.
    void PreSubclassWindow();
    // Paints the whole button into dc; rect is the item rectangle.
    void DrawItem(CDC& dc, const CRect& rect);
    virtual void DrawButtonText(CDC* dc, const QString& text, const CRect& itemRect, CRect* textRect, bool pressed,
                                bool disabled);

    void AddDependent(QWidget* wnd);
    bool GetCheckState() const { return m_bChecked; }
    void SetCheckState(bool checked, bool redraw);
    void EnableDependents(bool enable);
    void ClearHover();

    // BM_SETCHECK / BM_GETCHECK / BM_SETSTYLE.
    void SetCheck(int state);
    int GetCheck() const { return m_bChecked ? 1 : 0; }
    void SetButtonStyle(unsigned style);

    bool m_bCheckLook = false;
    bool m_bRadioLook = false;
    bool m_bChecked = false;
    bool m_bDefault = false;
    bool m_bPressed = false;
    bool m_bFocused = false;
    bool m_bDisabled = false;
    bool m_bHover = false;
    bool m_bAccent = false;
    std::vector<QPointer<QWidget>> m_dependents;
    bool m_bFooter = false;
    bool m_bHighlighted = false;
    bool m_bArrow = false;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Arrow keys move through a radio group and choose the button they reach.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnClicked();
    void UncheckGroup(bool previous);
    void DrawPushButton(CDC& dc, const CRect& rect);
    void DrawArrow(CDC& dc, const CRect& rect);
    void DrawCheckOrRadio(CDC& dc, const CRect& rect);
    bool LeftButtonHeldElsewhere() const;

    bool m_bExplicitlyDisabled = false;
};
