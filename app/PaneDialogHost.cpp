#include "app/PaneDialogHost.h"

#include "ui/SkinDialog.h"

CPaneDialogHost::CPaneDialogHost(CSkinDialog* dialog, int idTemplate, QWidget* parent)
    : QScrollArea(parent), m_pDialog(dialog), m_idTemplate(idTemplate)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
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
