#pragma once
// A shown dialog with one placeholder control of an exact pixel size, for the controls that
// are created over a placeholder, and a record of the notifications they post.

#include "platform/qt/Dialog.h"
#include "platform/qt/WinConstants.h"

#include "UiTestSupport.h"

#include <QCoreApplication>

class PlaceholderHost {
public:
    static constexpr int kPlaceholderId = 1301;

    PlaceholderHost(int width, int height) : dialog(&Template()), scrolls(dialog)
    {
        dialog.Create(nullptr);
        placeholder = dialog.GetDlgItem(kPlaceholderId);
        placeholder->setGeometry(10, 10, width, height);
        dialog.resize(width + 20, height + 20);
    }
    ~PlaceholderHost() { dialog.DestroyWindow(); }

    // Delivers the posted notifications and returns them (code, value, sender), emptying the record.
    std::vector<std::tuple<int, int, QWidget*>> TakeScrolls()
    {
        QCoreApplication::sendPostedEvents(&dialog);
        auto events = std::move(scrolls.events);
        scrolls.events.clear();
        return events;
    }

    // The application exists before the first widget.
    bool applicationReady = (TestApplication(), true);
    CDialog dialog;
    ScrollRecorder scrolls;
    QWidget* placeholder = nullptr;

private:
    static const DialogTemplate& Template()
    {
        static const DialogControlRow rows[] = {
            {kPlaceholderId, ControlKind::Static, "", 5, 5, 20, 20, WS_CHILD | WS_VISIBLE, 0},
        };
        static const DialogTemplate dialogTemplate = {9301, 200, 150, WS_POPUP | WS_CAPTION, "Host", rows};
        return dialogTemplate;
    }
};
