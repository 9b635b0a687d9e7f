#pragma once
// Saves the program proposes never land on one of the open bracket's pictures (the photographs
// a merge or a pseudo-HDR picture came from). A proposed name is a folder and a stem: the save
// dialog may still switch to any format, so a stem that one of those pictures has in the same
// folder takes the suffix "_hdr" ("_hdr2", "_hdr3", ... while that is taken too).

#include <string>
#include <vector>

std::string StemClearOfSources(const std::string& folder, const std::string& stem,
                               const std::vector<std::string>& sources);

// A file name with its extension: the stem before the last '.' kept clear, the extension kept.
std::string FileNameClearOfSources(const std::string& folder, const std::string& fileName,
                                   const std::vector<std::string>& sources);

// The same, with a stem any of the sources has in any folder taken: for an HDR image, whose name
// a later session proposes again for its results without knowing the bracket.
std::string FileNameClearOfEverySource(const std::string& fileName, const std::vector<std::string>& sources);

// True when path is one of sources: the same file on disk, or the same absolute path.
bool IsSourcePicture(const std::string& path, const std::vector<std::string>& sources);
