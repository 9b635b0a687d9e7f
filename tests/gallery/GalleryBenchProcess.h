#pragma once
// --bench-process FILE.hdr [--method N] [--16]: opens the Tone Mapping dialog offscreen on FILE
// (fresh settings), selects the method as a user would (Shift+Ctrl on "Human Eye" for -1),
// presses Process with a temporary output name (".jpg", or ".tiff" with sixteenBit), waits for
// the file and prints seconds=S (name given to file written) and max_gap=G (the longest time
// between two turns of the event loop during the render, seen by a 10 ms timer started before
// the click). Returns the exit code.

class QString;

int BenchProcess(const QString& hdrPath, int method, bool sixteenBit);
