#pragma once
// Window-free message boxes. The core reports to the user through AfxMessageBox; the
// application installs a handler that shows the skinned message box, tests install one
// that records, and without a handler the text goes to standard error.

#include <functional>
#include <string>

enum MessageBoxType : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    // The second button (No of Yes/No) answers Enter: for questions whose Yes loses something.
    MB_DEFBUTTON2 = 0x100,
};

enum DialogResult : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

using MessageBoxHandler = std::function<int(const std::string& text, unsigned type)>;

// Installs the handler and returns the one it replaces.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
// Installs a handler for this thread alone, ahead of the program's; returns the one it replaces.
// Reads on a worker thread must never reach a window: they install one here.
MessageBoxHandler SetThreadMessageBoxHandler(MessageBoxHandler handler);
// What a box without a handler answers: No to a question, OK otherwise.
int DefaultMessageBoxAnswer(unsigned type);

int AfxMessageBox(const std::string& text, unsigned type = MB_OK);
