#pragma once
// Controls made over a placeholder control of a dialog take the placeholder's rectangle in
// the parent's client coordinates, the child id 123456 and the child styles, and show.

class QWidget;

bool CreateOverPlaceholder(QWidget* control, QWidget* parent, QWidget* placeholder);
