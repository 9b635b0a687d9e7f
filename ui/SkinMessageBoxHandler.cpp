#include "ui/SkinMessageBoxHandler.h"

#include "platform/base/MessageBox.h"
#include "ui/SkinMessageBox.h"

#include <QApplication>

// Registers a handler that runs a modal skinned box over the active modal widget, or failing that
// the active window, and returns DoModal's result. The empty caption makes the box use the
// application's name.
void InstallSkinMessageBoxHandler()
{
    SetMessageBoxHandler([](const std::string& text, unsigned type) {
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        CSkinMessageBox box(parent, QString::fromStdString(text), QString(), type, 0);
        return box.DoModal();
    });
}
