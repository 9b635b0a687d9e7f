#pragma once
// --bench-preview-flood FILE... LAST: selects each FILE in turn, 50 ms apart, in the open
// dialog's preview, then LAST, and prints
//   flood files=N last_shown=S cpu_after=C peak_mb=M
// (N the FILEs passed over; S seconds from selecting LAST until its preview shows; C the CPU
// seconds the program and the processes it started spend after that, until every read has
// ended; M the peak resident memory of all of them together, from the first selection on).
// Returns 0 when LAST was shown.

#include <QStringList>

int BenchPreviewFlood(const QStringList& files);
