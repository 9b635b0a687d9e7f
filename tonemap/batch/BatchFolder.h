#pragma once
// The batch folder: which files belong to which set, the list the batch panel shows, the next
// item's name, output names, and deletion. A set S lives as "S.batch", "S.krv" (HDR sets) and
// "S.bc<N>" items; outputs are "S_<n>.<ext>". Files are found by listing the folder and
// comparing exact names, never by a pattern built from text, so nothing else is ever deleted.

#include "platform/base/FileIdentity.h"
#include "tonemap/batch/BatchFolderLock.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kMaxBatchSetNameLength = 128;
// Bytes a name may take so that its longest file ("<set>.bc" and 18 digits) fits a file name.
inline constexpr std::size_t kMaxBatchSetNameBytes = 255 - 3 - 18;
inline constexpr char kBatchSetExtension[] = ".batch";
inline constexpr char kBatchKrvExtension[] = ".krv";

// Non-empty, at most 128 characters (UTF-8) in at most kMaxBatchSetNameBytes bytes, no "/", "\",
// control characters, "*", "?", "[", "]", and no leading ".".
bool IsAllowedBatchSetName(const std::string& name);

// "<set>.bc<digits>": the set's name and the item's number; false for anything else.
bool ParseBatchItemName(const std::string& fileName, std::string& setName, std::uint64_t& number);
// "<set>.batch": the set's name; false for anything else.
bool ParseBatchSetName(const std::string& fileName, std::string& setName);

struct BatchListEntry {
    std::string path;      // folder + file name
    std::string fileName;  // "S.bc2"
    std::string setName;   // "S"
    std::uint64_t number = 0;
    FileIdentity file;     // the file listed: only it is ever removed as this item
};

// Listing first finishes any set replacement a killed program left (BatchSetReplace.h),
// taking the folder as a change does, waiting as told; unsettled (when given) says why that
// could not be done (another program holds the folder or a stage, or a stage could not be
// settled: it names the stage), else stays empty. Then the list may lack items a stage holds.
// The folder's items (regular files only), ordered by set name case-insensitively (then
// byte-wise), then by number: "A.bc2" before "A.bc10" before "b.bc1".
std::vector<BatchListEntry> ListBatchItems(const std::string& folder, BatchFolderWait wait = BatchFolderWait::kAwhile,
                                           FileFailure* unsettled = nullptr);
// Names of the folder's sets (regular "<name>.batch" files), in the same order.
std::vector<std::string> ListBatchSets(const std::string& folder);

// Set path = folder + set name, without extension. These helpers only join and cut text.
struct BatchSetPlace {
    std::string folder;  // never empty: "." for the working folder
    std::string name;
};
BatchSetPlace BatchSetPlaceOf(const std::string& setPath);
// The folder's name + "/" + name ("." and "/" kept as they are).
std::string PathInFolder(const std::string& folder, const std::string& name);
std::string BatchSetFilePath(const std::string& setPath);  // setPath + ".batch"
std::string BatchKrvPath(const std::string& setPath);      // setPath + ".krv"
// The set path of an item or set file: the path up to its last "." ("" when it has none).
std::string BatchSetPathOf(const std::string& filePath);
// setPath + ".bc<N>" for the lowest N from 1 that no file of the folder takes.
std::string NextBatchItemPath(const std::string& setPath);
// The item path up to its last "." + "_<position>." + extension (position is 1-based).
std::string BatchOutputPath(const std::string& itemPath, int position, const std::string& extension);

// True when anything, a link included, takes the name.
bool NameTaken(const std::string& path);
// Names of the folder's regular files (links, folders, FIFOs and devices are never ours).
std::vector<std::string> RegularFileNames(const std::string& folder);
// The same in the folder open as folderFd.
std::vector<std::string> RegularFileNamesAt(int folderFd);
// Names of the set's "S.batch", "S.krv" and "S.bc<digits>" files (regular files only).
std::vector<std::string> BatchSetFileNames(const std::string& setPath);
// The same for the set setName in the folder open as folderFd.
std::vector<std::string> BatchSetFileNamesAt(int folderFd, const std::string& setName);
// Deletes exactly the set's "S.batch", "S.krv" and "S.bc<digits>" files (regular files only).
void DeleteBatchSetFiles(const std::string& setPath);
// With no item of the set left: deletes "S.batch" and "S.krv".
void DeleteBatchSetIfEmpty(const std::string& setPath);
// The same for the set setName in the folder open as folderFd.
void DeleteBatchSetIfEmptyAt(int folderFd, const std::string& setName);
// Removes the listed item from the folder open as folderFd (held by the caller as a change),
// then its set when that was the set's last item; only when the file there is still the one
// listed (device, inode, size and modification time). True when it went (or was gone
// already); false, the file kept, with the item and why.
bool RemoveListedBatchItem(int folderFd, const BatchListEntry& item, FileFailure& failure);
// "Remove All": every item and set file of the folder and each set's ".krv"; nothing else.
void RemoveAllBatchFiles(const std::string& folder);
// The same in the folder open as folderFd.
void RemoveAllBatchFilesAt(int folderFd);

// Creates every missing level of the folder; failures (and levels that exist) are ignored.
void CreateFolderPath(const std::string& folder);
// The folder with a trailing "/" ("" stays "").
std::string WithTrailingSeparator(const std::string& folder);
