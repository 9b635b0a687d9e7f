#pragma once
// A hidden working folder the program makes beside the files it works on: a save's temporary,
// a batch set's stage. Whatever such a folder holds is read as outside input: an unpacked
// archive or another program may have put anything there. It is known as the program's own
// by its record, never by its name: a ".halvora-work-XXXXXX" folder of this user holding
// "lock" (held while the program that made it runs) and "record" (a first line of our own,
// the entry's kind, lines for that kind and a last line that says it is whole). Names in the
// record are encoded so that any name (spaces, tabs, any UTF-8) reads back as written. A
// record is taken only when every line is one its kind writes (the kind's check) and every
// name it holds stays inside the entry; otherwise nothing of the entry is touched. All work
// goes through descriptors: the entry is opened without following a link, and so is every
// level below it, so no link, anywhere, takes a removal outside the entry.
//
// An entry is made as a ".halvora-making-XXXXXX" folder and renamed to its name only once its
// lock is held and its record written, so no entry is ever seen, let alone taken, while its
// maker is still making it. A program killed while making one leaves a making folder holding at
// most "lock" and the record (or its draft); a later look at the folder (a save into it, a
// listing of a batch folder) removes it once no program holds its lock and it has not changed
// for a while; one an older version left under the entry's name before its record likewise.
// Where the file system keeps no locks, an entry is made alone; another program's entries are
// then only taken by a caller that works alone anyway (a batch folder's holder).

#include "platform/base/FileLock.h"

#include <functional>
#include <string>
#include <vector>

// Called before each step that changes the disk; false makes a step that may fail fail, with
// the errno the hook set (EIO when it set none). Tests use it to fail or kill at every step.
using FileStepHook = std::function<bool(int step)>;

// The steps of one piece of work, numbered from 0 across everything it does.
class CFileSteps {
public:
    explicit CFileSteps(const FileStepHook& hook) : m_hook(hook) {}
    // Announces the next step; false (errno set) when the hook wants it to fail.
    bool Next();

private:
    const FileStepHook& m_hook;
    int m_next = 0;
};

// One line of a record: a tag and its fields (names or words; never empty).
struct RecordLine {
    std::string tag;
    std::vector<std::string> fields;
    bool operator==(const RecordLine&) const = default;
};
using RecordLines = std::vector<RecordLine>;
// Whether the lines are exactly what the kind writes.
using RecordCheck = std::function<bool(const RecordLines& lines)>;

// "file X" / "folder X": what an entry may hold (relative paths, "/" between levels).
inline constexpr char kWorkingFileTag[] = "file";
inline constexpr char kWorkingFolderTag[] = "folder";
RecordLine WorkingFileLine(const std::string& relative);
RecordLine WorkingFolderLine(const std::string& relative);

// A name as a record field holds it: bytes other than letters, digits and "._-/+,=@~" as
// "%XX". Decoding refuses anything another encoder could have written differently, and byte 0
// (no name holds it).
std::string EncodeRecordField(const std::string& name);
bool DecodeRecordField(const std::string& field, std::string& name);

class CWorkingEntry {
public:
    CWorkingEntry() = default;
    ~CWorkingEntry();  // lets go of the lock; the entry itself goes only through Remove
    CWorkingEntry(CWorkingEntry&& other) noexcept;
    CWorkingEntry& operator=(CWorkingEntry&& other) noexcept;
    CWorkingEntry(const CWorkingEntry&) = delete;
    CWorkingEntry& operator=(const CWorkingEntry&) = delete;

    // Makes the entry in folder, holds its lock and writes its record; false (errno set, nothing left).
    bool Create(const std::string& folder, const std::string& kind, const RecordLines& lines);
    // The same in the folder open as folderFd (folder names it in paths and messages).
    bool CreateAt(int folderFd, const std::string& folder, const std::string& kind, const RecordLines& lines);
    // Replaces the record's lines whole: written beside it, synced, renamed over it (the first
    // record is not synced: losing it to a crash leaves only a folder the next look removes).
    bool Rewrite(const RecordLines& lines);
    // Removes the files and folders the record names, then the record, the lock and the entry;
    // false (the entry kept, its record still there) when something would not go.
    bool Remove(const FileStepHook& hook = {});

    bool IsOpen() const { return m_fd >= 0; }
    // The entry's folder, open without following links.
    int Fd() const { return m_fd; }
    // The path as messages name it.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& relative) const { return m_path + "/" + relative; }
    // The record's lines after the kind.
    const RecordLines& Lines() const { return m_lines; }

    // Takes an entry a program made in folder and left, holding its lock for the caller.
    // False for anything that is not a real folder of this user with a whole record the
    // check accepts, or one a running program holds (then busy is set when given).
    // alone: take entries on a file system that keeps no locks.
    // folderFd is folder, open.
    bool Adopt(int folderFd, const std::string& folder, const std::string& name, const std::string& kind, const RecordCheck& check,
               bool alone, FileFailure* busy = nullptr);

private:
    bool WriteRecord(const RecordLines& lines, bool synced);
    bool RemoveNamed(const std::string& relative, bool folder) const;
    void Release();

    std::string m_path;
    std::string m_kind;
    RecordLines m_lines;
    std::string m_name;    // in its folder
    int m_fd = -1;
    int m_folderFd = -1;   // the folder it lives in
    CFileLock m_lock;
};

// The entries of the kind in folder that their program left, each held for the caller;
// removals cut short are finished and folders stranded while being made are removed on the
// way. passedBy lists the entries of the kind a running program (or a lock that could not be
// had) kept from the caller; older those whose record, in the older mark, the check refused.
struct AbandonedEntries {
    std::vector<CWorkingEntry> entries;
    std::vector<FileFailure> passedBy;
    std::vector<FileFailure> older;
};
AbandonedEntries AbandonedWorkingEntries(const std::string& folder, const std::string& kind, const RecordCheck& check,
                                         bool alone);
// The same in the folder open as folderFd (folder names it in paths and messages).
AbandonedEntries AbandonedWorkingEntriesAt(int folderFd, const std::string& folder, const std::string& kind,
                                           const RecordCheck& check, bool alone);

// How long a folder holding only an entry's beginnings is left to the program making it.
inline constexpr int kWorkingEntryMakingSeconds = 600;

// Tests: told of each step of making an entry (0 made, 1 lock file made, 2 lock taken, 3 record
// written; the entry takes its name next) with the making folder's path; an empty hook stops it.
using WorkingEntryMakingHook = std::function<void(const std::string& makingPath, int step)>;
void SetWorkingEntryMakingHookForTests(WorkingEntryMakingHook hook);
