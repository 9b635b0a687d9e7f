#pragma once
// What a template row gives a control besides its geometry: its dialog id, its window class
// and its style bits. Kept on the widget so code can ask for them as Win32 code does.

#include "platform/qt/DialogTemplate.h"

class QWidget;

void SetDlgCtrlID(QWidget* widget, int id);
// 0 when the widget has no id.
int GetDlgCtrlID(const QWidget* widget);

void SetControlKind(QWidget* widget, ControlKind kind);
ControlKind GetControlKind(const QWidget* widget);

void SetWindowStyle(QWidget* widget, unsigned style, unsigned exStyle);
unsigned GetWindowStyle(const QWidget* widget);
unsigned GetWindowExStyle(const QWidget* widget);
