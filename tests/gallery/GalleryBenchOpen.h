#pragma once
// --bench-open FILE: opens FILE through the document's open path in a real main window (with
// a fresh settings folder) and prints how long it took until the main view had painted the
// picture ("view=SECONDS") and until both File Properties previews had ("panes=SECONDS").
// Returns 0 when both were painted.

class QString;

int BenchOpen(const QString& file);
