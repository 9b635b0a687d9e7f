#pragma once
// --bench-preview FILE...: selects each file in the open dialog's preview and then in the create
// dialog's list, waits until both show it, and prints per file
//   preview file=F seconds=S max_gap=G shown=picture|none
// (S from the first selection until both show the file, G the event loop's longest pause
// meanwhile, "picture" when both show the file's own picture), then
//   previews=N worst_gap=W
// Returns 0 when every file was shown.

#include <QStringList>

class QTemporaryDir;

int BenchPreview(const QStringList& files);

// What every preview bench starts with: settings kept in `settings` (alive for the run), message
// boxes printed instead of shown, and the open dialog's preview on.
void PrepareBenchPreview(const QTemporaryDir& settings);
