#pragma once
// The Tone Mapping dialog for reviewers: its gallery page, and the Quick preview timings.

#include <memory>

class CHdrImage;
class CToneMapDlg;
class QString;

// The dialog on source, shown without its first-render timer, so the caller decides when it
// renders.
std::unique_ptr<CToneMapDlg> OpenToneMapDialog(CHdrImage& source);
// The synthetic scene the Tone Mapping pages show.
void MakeToneMapScene(CHdrImage& image, int width, int height);

// Writes tonemap-dialog.png of the dialog on a synthetic scene and tonemap-sample.png of its
// first sample window into folder; false on failure.
bool GrabToneMapDialog(const QString& folder);
// Shows the dialog on the synthetic scene with one sample window open for that many seconds
// (for a look at the real windows). Returns the exit code.
int ShowToneMapSample(const QString& seconds);
// Opens the dialog (offscreen) on an HDR file and prints first=SECONDS (request to the first
// Quick preview painted, working copy built) and repeat=SECONDS (median of five Quick renders
// started as a released row slider starts them, until painted). With a folder, also writes
// tonemap-dialog.png there. Returns the exit code.
int BenchQuickPreview(const QString& hdrPath, const QString& grabFolder);
