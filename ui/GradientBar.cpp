/*
 * Paints a two-colour gradient with a black frame, placed over a placeholder widget within its
 * parent. SetColors only stores the colours, which show at the next paint.
 */
#include "ui/GradientBar.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/FillGradientRect.h"
#include "platform/qt/OffscreenDC.h"
#include "res/Resource.h"

CGradientBar::CGradientBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

bool CGradientBar::CreateOver(QWidget* parent, QWidget* placeholder)
{
    if (!parent || !placeholder)
        return false;
    m_pParent = parent;
    // The mapping goes through the window, so the placeholder need not be a direct child of
    // parent.
    const QPoint topLeft = placeholder->mapTo(parent->window(), QPoint(0, 0));
    const QPoint inParent = parent->mapFrom(parent->window(), topLeft);
    setParent(parent);
    setGeometry(QRect(inParent, placeholder->size()));
    SetDlgCtrlID(this, IDC_CREATED_OVER);
    show();
    return true;
}

void CGradientBar::SetColors(COLORREF first, COLORREF second, bool horizontal)
{
    m_crFirst = first;
    m_crSecond = second;
    m_bHorizontal = horizontal;
}

void CGradientBar::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    const CRect client(0, 0, width(), height());
    FillGradientRect(&dc, &client, m_crFirst, m_crSecond, m_bHorizontal);
    dc.FrameRect(client, RGB(0, 0, 0));
}
