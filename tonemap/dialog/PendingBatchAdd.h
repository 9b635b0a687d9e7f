#pragma once
// An "Add to Batch" as the user asked for it at the click (with the New Batch Set before it, when
// one was asked for): what it writes is taken then, so a try made later, once another program
// has let go of the batch folder, writes just that, whatever the sliders show by then.

#include "tonemap/batch/BatchItemFile.h"
#include "tonemap/batch/BatchSource.h"

#include <string>

struct PendingBatchAdd {
    std::string folder;  // with its trailing separator
    std::string setPath;  // folder + name
    bool replaceSet = false;  // a New Batch Set still to be made first
    BatchItemRecord item;
    // The set as it was at the click; taken only once a try found the folder busy (until then
    // the dialog's own source is that).
    BatchSetContent set;
    bool setCaptured = false;
    int tries = 0;
};
