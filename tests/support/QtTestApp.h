#pragma once
// The one QApplication of a Qt test program, set up as the program sets up its own.

#include "platform/qt/ApplicationSetup.h"

#include <QApplication>

inline QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "halvora-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* created = new QApplication(argc, argv);
        SetupApplication(*created);
        return created;
    }();
    return *app;
}
