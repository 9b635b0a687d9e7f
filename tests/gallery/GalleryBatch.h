#pragma once
// Batch sets for reviewers: the batch panel with three items over the Tone Mapping dialog,
// "New Batch Set" and "Select Exported Type".

class QString;

// Writes dialog-205-batch-panel.png, dialog-206-new-batch-set.png and
// dialog-207-export-type.png into folder; the number written, -1 on failure. The profile
// moves to a scratch folder for good, so call it last.
int GrabBatchPages(const QString& folder);
