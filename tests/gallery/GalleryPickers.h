#pragma once
// The Tone Mapping dialog's pickers, its floating panels and modal helpers, and the "Match
// Color" dialog, for reviewers.

class QString;

// Writes dialog-147-match-color.png, picker-filter.png, picker-kelvin.png and
// picker-color-match.png into folder, on a synthetic scene; the number written, -1 on failure.
int GrabPickerPages(const QString& folder);

// Writes panel-209-light-tuner.png, panel-210-bw-mixer.png, dialog-210-orton-mixer.png,
// dialog-201-light-mask.png, dialog-198-noise-reduction.png and the shaded picker alone,
// mixer-triangle-sphere.png, mixer-triangle-flat.png and mixer-triangle-disabled.png, into
// folder; the number written, -1 on failure.
int GrabPanelPages(const QString& folder);
