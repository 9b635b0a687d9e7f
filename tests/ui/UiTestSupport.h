#pragma once
// Helpers for the toolkit tests: pixels of a grabbed widget, modal runs, scroll recording.

#include "platform/qt/Dc.h"
#include "platform/qt/Dialog.h"

#include "QtTestApp.h"

#include <QTimer>
#include <QWidget>

#include <tuple>
#include <vector>

inline COLORREF PixelOf(QWidget* widget, int x, int y)
{
    return ColorRefFromColor(widget->grab().toImage().pixelColor(x, y));
}

// Runs DoModal and does action once the modal loop runs.
template <typename Dialog, typename Action>
int RunModal(Dialog& dialog, Action action)
{
    QTimer::singleShot(0, &dialog, [&dialog, action]() { action(dialog); });
    return dialog.DoModal();
}

// Every WM_HSCROLL a dialog receives, in order.
struct ScrollRecorder {
    explicit ScrollRecorder(CDialog& dialog)
    {
        QObject::connect(&dialog, &CDialog::HScrolled,
                         [this](int code, int value, QWidget* sender) { events.emplace_back(code, value, sender); });
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& event : events)
            codes.push_back(std::get<0>(event));
        return codes;
    }
    std::vector<std::tuple<int, int, QWidget*>> events;
};
