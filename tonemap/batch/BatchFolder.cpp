/*
 * Names, lists and deletes the files of batch sets in one folder by parsing each listed name
 * exactly and keeping only regular files. Item names "<set>.bc<digits>" and set names
 * "<set>.batch" are parsed back into a set name (and a number), and every set name must pass
 * IsAllowedBatchSetName. The *At functions work on a folder descriptor the caller already holds,
 * so a change held through CBatchFolderChange lists and unlinks in the folder it locked.
 * ListBatchItems first takes the folder as a change so that leftover replacements are recovered
 * before the names are read.
 */
#include "tonemap/batch/BatchFolder.h"

#include "tonemap/batch/BatchFolderChange.h"
#include "tonemap/batch/BatchSetReplace.h"

#include "platform/base/FolderAt.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace {
// The parser skips mark + 3 and the static_assert adds 3, so both depend on this mark being three
// bytes.
constexpr const char* kItemMark = ".bc";
// More digits than any item number the program writes; longer runs are not items.
constexpr std::size_t kMaxItemDigits = 18;
// The longest item name, a set at the byte limit plus ".bc" plus 18 digits, must fit the 255-byte
// file name limit.
static_assert(kMaxBatchSetNameBytes + 3 + kMaxItemDigits <= 255);

// Only ASCII A–Z fold, and every other byte (UTF-8 included) stays as it is, so the ordering
// ignores case only for those letters.
std::string Lowered(const std::string& text)
{
    std::string lowered = text;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lowered;
}

// True for the exact names of the set: "S.batch", "S.krv" and "S.bc<digits>".
bool IsSetFileName(const std::string& fileName, const std::string& setName)
{
    // .batch and .krv must match exactly, and an item must parse and name the same set, so
    // "S2.bc1" and "S.bc1x" are not files of S.
    if (fileName == setName + kBatchSetExtension || fileName == setName + kBatchKrvExtension)
        return true;
    std::string itemSet;
    std::uint64_t number = 0;
    return ParseBatchItemName(fileName, itemSet, number) && itemSet == setName;
}

void RemoveFiles(const std::string& folder, const std::vector<std::string>& names)
{
    // Each removal's error is dropped, so one failed name does not stop the rest.
    for (const std::string& name : names) {
        std::error_code error;
        fs::remove(PathInFolder(folder, name), error);
    }
}

// Runs work on the folder, open (nothing when it cannot be opened).
template <typename Work>
void InFolder(const std::string& folder, Work work)
{
    // An empty folder means the working folder. O_DIRECTORY makes the open fail for anything that
    // is not a folder.
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    work(folderFd);
    ::close(folderFd);
}

bool OrderedBefore(const BatchListEntry& a, const BatchListEntry& b)
{
    // The exact name follows the lowered one so that sets "a" and "A" do not interleave. Numbers
    // compare numerically (2 before 10), and the file name breaks ties such as "S.bc1" against
    // "S.bc01".
    return std::forward_as_tuple(Lowered(a.setName), a.setName, a.number, a.fileName) <
           std::forward_as_tuple(Lowered(b.setName), b.setName, b.number, b.fileName);
}
}  // namespace

bool IsAllowedBatchSetName(const std::string& name)
{
    // The byte length is checked up front, so the loop counts characters only for names within
    // kMaxBatchSetNameBytes. A leading "." rules out "." and "..".
    if (name.empty() || name.front() == '.' || name.size() > kMaxBatchSetNameBytes)
        return false;
    std::size_t characters = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\' || c == '*' || c == '?' || c == '[' || c == ']')
            return false;
        // "é" takes two bytes but counts as one character toward the 128-character limit.
        characters += (byte & 0xC0) != 0x80;  // UTF-8 continuation bytes are not characters
    }
    return characters <= kMaxBatchSetNameLength;
}

bool ParseBatchItemName(const std::string& fileName, std::string& setName, std::uint64_t& number)
{
    // The last ".bc" is the mark, so "A.bc.bc3" parses as set "A.bc" with number 3. A mark at 0
    // would leave an empty set name.
    const std::size_t mark = fileName.rfind(kItemMark);
    if (mark == std::string::npos || mark == 0)
        return false;
    const std::string digits = fileName.substr(mark + 3);
    // With at most 18 digits the value stays below 10^18, so stoull cannot overflow. Leading zeros
    // are accepted: "S.bc007" is 7.
    if (digits.empty() || digits.size() > kMaxItemDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::string set = fileName.substr(0, mark);
    if (!IsAllowedBatchSetName(set))
        return false;
    setName = set;
    number = std::stoull(digits);
    return true;
}

bool ParseBatchSetName(const std::string& fileName, std::string& setName)
{
    const std::size_t length = std::char_traits<char>::length(kBatchSetExtension);
    // A name no longer than ".batch" is rejected, so the set name is never empty.
    if (fileName.size() <= length || fileName.compare(fileName.size() - length, length, kBatchSetExtension) != 0)
        return false;
    const std::string set = fileName.substr(0, fileName.size() - length);
    if (!IsAllowedBatchSetName(set))
        return false;
    setName = set;
    return true;
}

std::vector<BatchListEntry> ListBatchItems(const std::string& folder, BatchFolderWait wait, FileFailure* unsettled)
{
    {
        // The change lives only in this block, so its lock is released before the names are read.
        // The failure is copied out before the object ends.
        const CBatchFolderChange change(folder, wait);
        if (unsettled)
            *unsettled = change.Failure();
    }
    const std::string prefix = WithTrailingSeparator(folder);
    std::vector<BatchListEntry> items;
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // When the folder cannot be opened the list is empty, though unsettled may already hold a
    // failure.
    if (folderFd < 0)
        return items;
    for (const std::string& name : NamesInFolder(folderFd).value_or(std::vector<std::string>())) {
        BatchListEntry entry;
        // Each item's identity is taken while listing, so a later removal can refuse a file
        // replaced since. Names whose identity cannot be read are dropped.
        if (!ParseBatchItemName(name, entry.setName, entry.number) || !FileIdentityAt(folderFd, name, entry.file))
            continue;
        entry.fileName = name;
        // For an empty folder the prefix is empty and the path is the bare name.
        entry.path = prefix + name;
        items.push_back(std::move(entry));
    }
    ::close(folderFd);
    std::sort(items.begin(), items.end(), OrderedBefore);
    return items;
}

std::vector<std::string> ListBatchSets(const std::string& folder)
{
    // Recovery runs before the names are read, so the listing sees the folder as recovery leaves
    // it.
    RecoverBatchSetReplacements(folder);
    std::vector<std::string> sets;
    for (const std::string& name : RegularFileNames(folder)) {
        std::string set;
        if (ParseBatchSetName(name, set))
            sets.push_back(set);
    }
    std::sort(sets.begin(), sets.end(), [](const std::string& a, const std::string& b) {
        return std::forward_as_tuple(Lowered(a), a) < std::forward_as_tuple(Lowered(b), b);
    });
    return sets;
}

BatchSetPlace BatchSetPlaceOf(const std::string& setPath)
{
    // Only "/" separates: "sets/A" gives ("sets", "A"), "/A" gives ("/", "A") and "A" gives (".",
    // "A").
    const std::size_t slash = setPath.find_last_of('/');
    if (slash == std::string::npos)
        return {".", setPath};
    return {slash == 0 ? "/" : setPath.substr(0, slash), setPath.substr(slash + 1)};
}

std::string PathInFolder(const std::string& folder, const std::string& name)
{
    return WithTrailingSeparator(folder.empty() ? "." : folder) + name;
}

bool NameTaken(const std::string& path)
{
    struct stat st {};
    // lstat does not follow a link, so a dangling link still takes its name.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> RegularFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    InFolder(folder, [&names](int folderFd) { names = RegularFileNamesAt(folderFd); });
    return names;
}

std::vector<std::string> RegularFileNamesAt(int folderFd)
{
    std::vector<std::string> names;
    for (std::string& name : NamesInFolder(folderFd).value_or(std::vector<std::string>())) {
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW keeps a link to a regular file out of the list.
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.push_back(std::move(name));
    }
    return names;
}

std::string BatchSetFilePath(const std::string& setPath)
{
    return setPath + kBatchSetExtension;
}

std::string BatchKrvPath(const std::string& setPath)
{
    return setPath + kBatchKrvExtension;
}

std::string BatchSetPathOf(const std::string& filePath)
{
    const std::size_t dot = filePath.find_last_of('.');
    const std::size_t slash = filePath.find_last_of('/');
    // A dot before the last slash belongs to a folder, so "v1.2/S" gives "" while "/a/S.bc3" gives
    // "/a/S".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return filePath.substr(0, dot);
}

std::string NextBatchItemPath(const std::string& setPath)
{
    // Any kind of file blocks a name: a folder called "S.bc1" cannot become an item.
    for (std::uint64_t number = 1;; ++number) {
        // The search counts up from 1 and stops at the first free name, so a gap left by a removed
        // item is reused.
        const std::string path = setPath + kItemMark + std::to_string(number);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error)))
            return path;
    }
}

std::string BatchOutputPath(const std::string& itemPath, int position, const std::string& extension)
{
    // For example, ("A/S.bc3", 2, "jpg") gives "A/S_2.jpg".
    return BatchSetPathOf(itemPath) + "_" + std::to_string(position) + "." + extension;
}

std::vector<std::string> BatchSetFileNames(const std::string& setPath)
{
    const BatchSetPlace place = BatchSetPlaceOf(setPath);
    std::vector<std::string> names;
    for (const std::string& name : RegularFileNames(place.folder))
        if (IsSetFileName(name, place.name))
            names.push_back(name);
    return names;
}

std::vector<std::string> BatchSetFileNamesAt(int folderFd, const std::string& setName)
{
    std::vector<std::string> names;
    for (const std::string& name : RegularFileNamesAt(folderFd))
        if (IsSetFileName(name, setName))
            names.push_back(name);
    return names;
}

void DeleteBatchSetFiles(const std::string& setPath)
{
    // Only names found by listing are removed.
    RemoveFiles(BatchSetPlaceOf(setPath).folder, BatchSetFileNames(setPath));
}

void DeleteBatchSetIfEmpty(const std::string& setPath)
{
    const BatchSetPlace place = BatchSetPlaceOf(setPath);
    InFolder(place.folder, [&place](int folderFd) { DeleteBatchSetIfEmptyAt(folderFd, place.name); });
}

void DeleteBatchSetIfEmptyAt(int folderFd, const std::string& setName)
{
    const std::vector<std::string> names = BatchSetFileNamesAt(folderFd, setName);
    for (const std::string& name : names) {
        std::string itemSet;
        std::uint64_t number = 0;
        // Any item still present keeps the set's other files.
        if (ParseBatchItemName(name, itemSet, number))
            return;
    }
    // Only .batch and .krv names remain at this point. Unlink errors are ignored.
    for (const std::string& name : names)
        ::unlinkat(folderFd, name.c_str(), 0);
}

bool RemoveListedBatchItem(int folderFd, const BatchListEntry& item, FileFailure& failure)
{
    FileIdentity now;
    // The identity is read again at removal time, through the folder the caller holds.
    if (!FileIdentityAt(folderFd, item.fileName, now)) {
        if (errno == ENOENT)
            return true;  // gone already: the set left is not this item's to delete
        failure = {FileProblemFromErrno(errno, false), item.path, errno};
        return false;
    }
    // A file that differs from the one listed (a replaced item) is kept and reported as changed.
    if (now != item.file) {
        failure = {FileProblem::kChanged, item.path, 0};
        return false;
    }
    if (::unlinkat(folderFd, item.fileName.c_str(), 0) != 0) {
        failure = {FileProblemFromErrno(errno, false), item.path, errno};
        // A name that vanished between the check and the unlink still counts as gone.
        return errno == ENOENT;
    }
    // The set is checked only after this item was actually unlinked.
    DeleteBatchSetIfEmptyAt(folderFd, item.setName);
    return true;
}

void RemoveAllBatchFiles(const std::string& folder)
{
    InFolder(folder, RemoveAllBatchFilesAt);
}

void RemoveAllBatchFilesAt(int folderFd)
{
    const std::vector<std::string> names = RegularFileNamesAt(folderFd);
    std::vector<std::string> doomed;
    for (const std::string& name : names) {
        std::string set;
        std::uint64_t number = 0;
        // Items go unconditionally. A .krv goes only beside its .batch, so an orphan .krv stays.
        if (ParseBatchItemName(name, set, number)) {
            doomed.push_back(name);
        } else if (ParseBatchSetName(name, set)) {
            doomed.push_back(name);
            if (std::find(names.begin(), names.end(), set + kBatchKrvExtension) != names.end())
                doomed.push_back(set + kBatchKrvExtension);
        }
    }
    for (const std::string& name : doomed)
        ::unlinkat(folderFd, name.c_str(), 0);
}

void CreateFolderPath(const std::string& folder)
{
    if (folder.empty())
        return;
    std::error_code error;
    // create_directories reports an existing folder without error, and any failure is left for
    // later steps to meet.
    fs::create_directories(folder, error);
}

std::string WithTrailingSeparator(const std::string& folder)
{
    // Empty stays empty so that joined names stay relative to the working folder, and an existing
    // "/" is not doubled.
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}
