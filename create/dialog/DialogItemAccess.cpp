/*
 * Sets the text or visibility of a dialog control, found by its ID through the dialog's item
 * lookup.
 */
#include "create/dialog/DialogItemAccess.h"

#include "platform/qt/Dialog.h"
#include "platform/qt/WindowText.h"

void SetDlgItemText(const CDialog& dialog, int id, const QString& text)
{
    // An ID with no control does nothing.
    if (QWidget* item = dialog.GetDlgItem(id))
        SetWindowText(item, text);
}

void ShowDlgItem(const CDialog& dialog, int id, bool show)
{
    if (QWidget* item = dialog.GetDlgItem(id))
        item->setVisible(show);
}
