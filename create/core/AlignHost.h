#pragma once
// What the alignment engine needs of the window that runs it: a progress window that can
// be opened with a title and closed (the IProgressHost calls go to it while it is open), and
// the system's save-file dialog. The Align Files dialog implements it; tests and the bench fake it.

#include <string>
#include <vector>

#include "platform/base/ProgressHost.h"

struct SaveFileRequest {
    std::string title;
    std::string filter;            // "Name (*.ext)|*.ext|...|", the first entry preselected
    std::string defaultExtension;  // "*.jpg"
    std::string initialPath;       // the folder of this file is where the dialog starts
    std::string fileName;          // proposed name
    std::vector<std::string> sources;  // the bracket's pictures: never proposed, asked about apart
};

class IAlignHost : public IProgressHost {
public:
    // A progress window without a parent.
    virtual void OpenProgressWindow(const std::string& title) = 0;
    virtual void CloseProgressWindow() = 0;
    // The save dialog with overwrite prompt and read-only files hidden; empty on Cancel.
    virtual std::string AskSaveFileName(const SaveFileRequest& request) = 0;
};
