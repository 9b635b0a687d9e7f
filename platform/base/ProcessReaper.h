#pragma once
// Reaps child processes the program has ended and no longer waits for, on a thread of its own:
// a killed process takes a moment to be torn down, and the one who ended it goes on meanwhile.

// Waits for the child `pid` (already sent SIGKILL) beside the caller and reaps it.
void ReapLater(int pid);
