/*
 * A plain widget that stores a title, a document pointer and a help page, and paints a framed
 * panel with the title wrapped inside. Setting the document or the page repaints the widget.
 */
#include "app/PanePlaceholder.h"


#include <QPainter>

CPanePlaceholder::CPanePlaceholder(const QString& title, QWidget* parent) : QWidget(parent), m_strTitle(title)
{
    // A floor, so the wrapped title keeps some room when a dock shrinks the pane.
    setMinimumSize(120, 80);
}

void CPanePlaceholder::SetDocument(CTonalithDoc* document)
{
    m_pDocument = document;
    update();
}

void CPanePlaceholder::LoadHelpPage(const QString& page)
{
    m_strHelpPage = page;
    update();
}

void CPanePlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(80, 85, 100));
    painter.setPen(QColor(120, 126, 136));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(QColor(200, 204, 212));
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, m_strTitle);
}
