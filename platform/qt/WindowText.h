#pragma once
// SetWindowText / GetWindowText for any control: a static shows "&&" as "&" and drops the
// mnemonic marker (unless SS_NOPREFIX), buttons keep their mnemonics, windows get a title.

#include <QString>

class QWidget;

void SetWindowText(QWidget* widget, const QString& text);
QString GetWindowText(const QWidget* widget);

// "&Save && Close" -> "Save & Close".
QString StripMnemonics(const QString& text);
