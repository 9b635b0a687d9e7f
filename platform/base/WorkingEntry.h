#pragma once
// A hidden working folder the program makes beside the files it works on: a save's temporary,
// a batch set's stage. It is known as the program's own by its record, never by its name: a
// ".halvora-work-XXXXXX" folder holding "lock" (held while the program that made it runs) and
// "record" (a first line of our own, the entry's kind, lines for that kind and a last line
// that says it is whole). The record names every file and folder the entry may hold; cleaning
// up removes exactly those. A folder or file without such a record is never touched, whatever
// it is called. Only a kill between making the folder and writing its first record (a few
// calls, nothing written yet) strands an empty folder, which is left alone.

#include <functional>
#include <string>
#include <vector>

// Called before each step that changes the disk; false makes a step that may fail fail.
// Tests use it to fail or kill at every step.
using FileStepHook = std::function<bool(int step)>;

// The steps of one piece of work, numbered from 0 across everything it does.
class CFileSteps {
public:
    explicit CFileSteps(const FileStepHook& hook) : m_hook(hook) {}
    // Announces the next step; false when the hook wants it to fail.
    bool Next() { return !m_hook || m_hook(m_next++); }

private:
    const FileStepHook& m_hook;
    int m_next = 0;
};

// What an entry's record names inside it (relative paths, "/" between levels).
struct WorkingEntryContents {
    std::vector<std::string> files;
    std::vector<std::string> folders;  // removed after the files, deepest first as listed
};

class CWorkingEntry {
public:
    CWorkingEntry() = default;
    ~CWorkingEntry();  // lets go of the lock; the entry itself goes only through Remove
    CWorkingEntry(CWorkingEntry&& other) noexcept;
    CWorkingEntry& operator=(CWorkingEntry&& other) noexcept;
    CWorkingEntry(const CWorkingEntry&) = delete;
    CWorkingEntry& operator=(const CWorkingEntry&) = delete;

    // Makes the entry in folder, holds its lock and writes its record; false (errno set, nothing left).
    bool Create(const std::string& folder, const std::string& kind, const std::vector<std::string>& lines);
    // Replaces the record's lines whole: written beside it, synced, renamed over it (the first
    // record is not synced: losing it to a crash leaves only a folder behind, never data).
    bool Rewrite(const std::vector<std::string>& lines);
    // Removes the files and folders the record names, then the record, the lock and the entry;
    // false (the entry kept, its record still there) when something would not go.
    bool Remove(const FileStepHook& hook = {});

    bool IsOpen() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& relative) const { return m_path + "/" + relative; }
    // The record's lines after the kind.
    const std::vector<std::string>& Lines() const { return m_lines; }

    // Takes an entry a program made in folder and left (its lock free), holding the lock for
    // the caller; false for anything without our record, or one a running program holds.
    bool Adopt(const std::string& folder, const std::string& name, const std::string& kind);

private:
    bool WriteRecord(const std::vector<std::string>& lines, bool synced);
    void Release();

    std::string m_path;
    std::string m_kind;
    std::vector<std::string> m_lines;
    int m_lockFd = -1;
};

// The "file X" and "folder X" lines of a record: what an entry may hold.
WorkingEntryContents ContentsOf(const std::vector<std::string>& lines);
// "file X" / "folder X", as ContentsOf reads them.
std::string WorkingFileLine(const std::string& relative);
std::string WorkingFolderLine(const std::string& relative);

// Entries of the kind in folder that their program left, each held for the caller (removals
// of such entries cut short are finished on the way).
std::vector<CWorkingEntry> AbandonedWorkingEntries(const std::string& folder, const std::string& kind);
// Removes what those entries hold and the entries themselves.
void RemoveAbandonedWorkingEntries(const std::string& folder, const std::string& kind);
