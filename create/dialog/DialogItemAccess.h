#pragma once
// Text and visibility of any control of a dialog: the skin's own operations reach only the
// controls it replaced, not plain statics or member controls put in a template's place.

#include <QString>

class CDialog;

void SetDlgItemText(const CDialog& dialog, int id, const QString& text);
void ShowDlgItem(const CDialog& dialog, int id, bool show);
