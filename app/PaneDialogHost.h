#pragma once
// The content of a docking pane that shows a child dialog: the dialog fills the pane, never
// below its template size, and the pane scrolls when it is smaller. The dialog's window is made
// at the pane's first show (CreatePaneWindow), so a pane never shown costs nothing.

#include <QPointer>
#include <QScrollArea>

class CSkinDialog;

class CPaneDialogHost : public QScrollArea {
    Q_OBJECT

public:
    // Takes the dialog (not yet created) as its content; it goes with the host.
    CPaneDialogHost(CSkinDialog* dialog, int idTemplate, QWidget* parent = nullptr);

    // Creates the dialog's window from its template unless it exists; false when that fails.
    bool CreatePaneWindow();
    CSkinDialog* GetDialog() const { return m_pDialog; }

    // The dialog's template size; never narrower than the dialog, so only the height scrolls.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize TemplateSize() const;

    QPointer<CSkinDialog> m_pDialog;
    int m_idTemplate;
};
