#pragma once
// What every Qt program of the project does right after creating its application object.

class QApplication;

// Numbers in the "C" locale (Qt has just set the user's), the profile's names, and the dialog
// font every template is laid out for: Liberation Sans at 11 pixels.
void SetupApplication(QApplication& app);
