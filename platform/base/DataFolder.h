#pragma once
// The folder of the read-only data that ships with the program (textures, help pages).

#include <string>

// share/halvora-hdr beside the executable's bin folder when installed there, else the source
// tree's res/ folder (a program run from its build tree). Never the working directory.
std::string ProgramDataFolderPath();
