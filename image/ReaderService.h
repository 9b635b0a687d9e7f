#pragma once
// The reader process's side of the door (ReaderDoor.h): it takes one request and the file's
// descriptor from the program, opens nothing else, sizes its limits from the file's header,
// decodes here, and hands the result back.

// Serves one read for the program whose process id is parentPid; the process's exit code.
int ServeRead(int parentPid);
