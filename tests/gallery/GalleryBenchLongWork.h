#pragma once
// --bench-long-work: the program's long works on big pictures it writes, each timed from the
// command to the moment the main window is ready again: resize-hdr (Resize HDR of a 24 MP
// picture to 12000 wide, Bi-Cubic), sharpen-hdr (24 MP), create (Create New HDRI of a 5-frame
// 24 MP JPEG bracket), close-after-resize (the Tone Mapping dialog's Resize... to 12000 wide,
// then Close) and batch (a batch run of two items in the dialog, then Close). Prints one line
// "WORK seconds=S max_gap=G" per work (G: the longest stretch without a turn of the event loop)
// and then "works=N worst_gap=W". Returns the exit code.

int BenchLongWork();
