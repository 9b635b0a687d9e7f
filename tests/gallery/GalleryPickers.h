#pragma once
// The Tone Mapping dialog's pickers and the "Match Color" dialog for reviewers.

class QString;

// Writes dialog-147-match-color.png, picker-filter.png, picker-kelvin.png and
// picker-color-match.png into folder, on a synthetic scene; the number written, -1 on failure.
int GrabPickerPages(const QString& folder);
