#pragma once
// The Tone Mapping dialog's pickers, its floating panels and modal helpers, and the "Match
// Color" dialog, for reviewers.

class QString;

// Writes dialog-147-match-color.png, picker-filter.png, picker-kelvin.png and
// picker-color-match.png into folder, on a synthetic scene; the number written, -1 on failure.
int GrabPickerPages(const QString& folder);

// Writes panel-209-light-tuner.png, panel-210-bw-mixer.png, dialog-201-light-mask.png and
// dialog-198-noise-reduction.png into folder; the number written, -1 on failure.
int GrabPanelPages(const QString& folder);
