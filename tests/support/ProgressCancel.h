#pragma once
// Presses Cancel on every progress window shown, for tests that cancel a long wait once the
// work they wait for has begun.

#include "ui/TaskProgressDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

inline void PressProgressCancel()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<CTaskProgressDlg*>(window) && window->isVisible())
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                if (button->text() == QLatin1String("Cancel"))
                    QTest::mouseClick(button, Qt::LeftButton);
}
