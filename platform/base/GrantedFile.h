#pragma once
// In a reader process, the files it was handed: the program opened each one and passed its
// descriptor, and every open of that name in the reader opens that same file again through the
// descriptor (never whatever now has the name). A name it was not handed does not open at all.
// Outside a reader nothing is granted and names open as they are.

#include <string>

// Grants name for this process: its opens reach the open file fd (kept open by the caller).
void GrantFile(const std::string& name, int fd);
// True once this process has been handed files: it opens nothing else.
bool OpensGrantedFilesOnly();
// The path to open for name: itself outside a reader, the granted file's descriptor path in one,
// empty for a name the reader was not handed.
std::string OpenablePath(const std::string& name);
