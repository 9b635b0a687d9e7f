/*
 * Wraps QListWidget in list-box calls that return indexes. Insert positions past either end
 * append, and out-of-range indexes fail with -1. SubclassDlgItem hands this member widget to the
 * dialog's own SubclassDlgItem.
 */
#include "ui/SkinListBox.h"

#include "platform/qt/Dialog.h"

CSkinListBox::CSkinListBox(QWidget* parent) : QListWidget(parent)
{
    setStyleSheet(QStringLiteral("QListWidget { background-color: rgb(%1, %2, %3); color: black; "
                                 "border: 1px solid black; }")
                      .arg(GetRValue(m_crBack))
                      .arg(GetGValue(m_crBack))
                      .arg(GetBValue(m_crBack)));
}

bool CSkinListBox::SubclassDlgItem(int id, CDialog* dialog) { return dialog && dialog->SubclassDlgItem(id, this); }

int CSkinListBox::AddString(const QString& text)
{
    addItem(text);
    return count() - 1;
}

int CSkinListBox::InsertString(int index, const QString& text)
{
    // A negative index, or one past the end, appends. For example, with 3 items, index -1 or 7
    // inserts at 3 and returns 3.
    const int at = index < 0 || index > count() ? count() : index;
    insertItem(at, text);
    return at;
}

int CSkinListBox::DeleteString(int index)
{
    if (index < 0 || index >= count())
        return -1;
    // takeItem only detaches the item, so it is deleted here. The return value is the number of
    // items left.
    delete takeItem(index);
    return count();
}

void CSkinListBox::ResetContent() { clear(); }

int CSkinListBox::GetCount() const { return count(); }

int CSkinListBox::GetCurSel() const { return currentRow(); }

int CSkinListBox::SetCurSel(int index)
{
    if (index < 0 || index >= count()) {
        // An out-of-range index clears the selection and returns -1.
        setCurrentRow(-1);
        return -1;
    }
    setCurrentRow(index);
    return index;
}

QString CSkinListBox::GetText(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}
