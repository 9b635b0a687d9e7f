#pragma once
// Every long work of the program against every action a user could aim at its data, each
// delivered as real input at the first, a middle and the last pump of the work. The program
// must survive, save the picture of the settings shown when Process was asked for, and name
// the picture it shows in its title. Shared by the app tests and halvora-gallery.

#include <QString>

#include <functional>
#include <string>
#include <vector>

struct ReentryOutcome {
    std::string work;
    std::string action;
    std::string moment;
    bool passed = false;
    std::string detail;
};

class CResizeHdrDlg;
class CToneMapDlg;

// A Radiance picture of a pattern that differs with seed; false when it could not be written.
bool WritePatternHdr(const QString& path, int width, int height, int seed);
// The program's questions answered as the table does: "Create new HDR file?" yes, the other
// questions no, messages OK.
int AnswerProgramMessages(const std::string& text, unsigned type);

// Types `width` over the text of a Resize HDR dialog's width field.
void TypeResizeWidth(CResizeHdrDlg& dialog, int width);

// A set of the dialog's picture with `items` items of its settings in batchFolder (ending in a
// separator), listed in its batch panel as the user sees it after Add to Batch; the set is the
// dialog's, so a run reads no source.
bool ListBatchSetOfItems(CToneMapDlg& tone, const QString& batchFolder, int items);

// The works and actions by the names the table prints.
const std::vector<std::string>& ReentryWorks();
const std::vector<std::string>& ReentryActions();

// Runs the cases of one work on pictures it writes into folder; needs an application object
// and settings in a folder of their own. report sees each case as it ends.
std::vector<ReentryOutcome> RunReentryWork(const std::string& work, const QString& folder,
                                           const std::function<void(const ReentryOutcome&)>& report = {});
