#pragma once
// A list box with a plain border on the light edit background. Dialogs hold one as a member
// and put it in place of their template's list box with SubclassDlgItem.

#include "platform/qt/WinTypes.h"

#include <QListWidget>

class CDialog;

class CSkinListBox : public QListWidget {
    Q_OBJECT

public:
    explicit CSkinListBox(QWidget* parent = nullptr);

    bool SubclassDlgItem(int id, CDialog* dialog);

    int AddString(const QString& text);
    int InsertString(int index, const QString& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    // -1 when nothing is selected.
    int GetCurSel() const;
    int SetCurSel(int index);
    QString GetText(int index) const;

    COLORREF m_crBack = RGB(203, 207, 218);
};
