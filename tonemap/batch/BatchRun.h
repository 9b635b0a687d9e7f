#pragma once
// The batch run as a window-free loop: for each listed item load it, render the final picture,
// save it, and with Auto Remove delete the item (and its set after the set's last item).
// The batch panel drives it with the live dialog; "halvora-bench batch run" with an engine.

#include "tonemap/batch/BatchFolder.h"

#include <string>
#include <vector>

struct BatchItemOutcome {
    int position = 0;  // 1-based, as in the output's name
    std::string itemPath;
    std::string outputPath;
    bool ok = false;
    std::string reason;  // why it failed
    std::string keptReason;  // done, but kept by Auto Remove: why ("<file>: <why>"); else empty
};

class IBatchRunHost {
public:
    virtual ~IBatchRunHost() = default;
    // Makes the item's set current (its source read once per set) and applies the item without
    // a preview render; false (nothing applied) with the reason.
    virtual bool LoadItem(const std::string& itemPath, std::string& reason) = 0;
    // The final render; false when it produced nothing or was cancelled.
    virtual bool RenderFinal(std::string& reason) = 0;
    // Saves the final render (through a temporary and a rename); false with the reason.
    virtual bool SaveResult(const std::string& outputPath, std::string& reason) = 0;
    // Polled between the steps; renders poll it themselves.
    virtual bool Cancelled() = 0;
    virtual void ItemStarting(int /*index*/, int /*count*/) {}
    virtual void ItemFinished(const BatchItemOutcome& /*outcome*/) {}
};

struct BatchRunOptions {
    std::string extension = "jpg";  // jpg, png, bmp or psd
    bool autoRemove = false;
    // How long a removal waits for the folder: the window's thread tries once.
    BatchFolderWait removeWait = BatchFolderWait::kAwhile;
};

struct BatchRunResult {
    int done = 0;
    int failed = 0;
    int kept = 0;  // done, but Auto Remove could not delete them
    std::vector<std::string> keptReasons;  // why, "<file>: <why>", one for each
    bool cancelled = false;
};

// A failed item is counted and kept, and the run goes on. Auto Remove deletes an item only
// after its output was saved and exists with a non-zero size, with the folder taken
// (BatchFolderChange.h), and only while it is the file listed (another program may have
// removed it and written a new item of that name); an item it did not delete is counted as
// kept, with the reason.
BatchRunResult RunBatch(const std::vector<BatchListEntry>& items, const BatchRunOptions& options, IBatchRunHost& host);
// The outputs of the run that exist already (asked about before anything renders).
std::vector<std::string> ExistingBatchOutputs(const std::vector<BatchListEntry>& items, const std::string& extension);
