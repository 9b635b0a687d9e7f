#include "app/PaneDialogHost.h"

#include "platform/qt/Dc.h"
#include "res/dialogs/DialogTemplates.h"
#include "ui/SkinDialog.h"

#include <QPalette>
#include <QScrollBar>

namespace {
// Entry 52 of the command bars' colour table.
constexpr COLORREF kPaneFrame = RGB(80, 85, 100);
}  // namespace

CPaneDialogHost::CPaneDialogHost(CSkinDialog* dialog, int idTemplate, QWidget* parent)
    : QScrollArea(parent), m_pDialog(dialog), m_idTemplate(idTemplate)
{
    // The pane look: a one-pixel frame in the bars' dark panel colour around the dialog.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette look = palette();
    const QColor frame = ColorFromColorRef(kPaneFrame);
    look.setColor(QPalette::Active, QPalette::WindowText, frame);
    look.setColor(QPalette::Inactive, QPalette::WindowText, frame);
    setPalette(look);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Extra room goes to panes that can use it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWidget(dialog);
}

bool CPaneDialogHost::CreatePaneWindow()
{
    if (!m_pDialog)
        return false;
    if (m_pDialog->IsWindowCreated())
        return true;
    if (!m_pDialog->Create(m_idTemplate, viewport()))
        return false;
    // The controls sit at fixed places: a smaller pane scrolls instead of cutting them off.
    m_pDialog->setMinimumSize(m_pDialog->size());
    return true;
}

QSize CPaneDialogHost::TemplateSize() const
{
    const DialogTemplate* dialogTemplate = FindDialogTemplate(m_idTemplate);
    return dialogTemplate ? QSize(DluToPixelsX(dialogTemplate->w), DluToPixelsY(dialogTemplate->h)) : QSize(0, 0);
}

QSize CPaneDialogHost::sizeHint() const
{
    return TemplateSize() + QSize(2 * frameWidth(), 2 * frameWidth());
}

QSize CPaneDialogHost::minimumSizeHint() const
{
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    return {TemplateSize().width() + scrollBar + 2 * frameWidth(), scrollBar * 3};
}
