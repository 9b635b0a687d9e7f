#pragma once
// Writes a file so that a failure never harms what was there: the bytes go to a temporary
// file in the destination folder, and only a fully written, synced and closed file is renamed
// over the target, and the folder is synced after that rename. Abandoning the writer (or a failed commit) removes the temporary.
// A name the user chose may be a symbolic link: it is followed and its final target replaced,
// so the link stays. A file the program writes on its own never follows a link: a link in the
// way is refused and left alone. Either way a target that exists and is not a regular file
// (FIFO, device, folder, socket), or that is write-protected, is refused. The temporary lives
// in a working entry of its own (WorkingEntry.h), so opening can remove what a killed save of
// ours left in that folder and nothing else. Every refusal is noted for the thread
// (FileFailure.h) with the reason.

#include "platform/base/WorkingEntry.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Whether a link at the target's name is followed (a name picked in a save dialog) or refused
// (a file the program names itself: stores, batch files, profiles).
enum class LinkRule { kFollow, kRefuse };

// True when the file at path exists and may not be written: it has no write permission for
// anyone (the superuser included), or this user may not write it.
bool IsWriteProtected(const std::string& path);

class CSafeFileWriter {
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Creates the temporary beside the target; false when the target cannot be a regular file,
    // is write-protected, or the folder cannot take a new file.
    bool Open(const std::string& path, LinkRule links = LinkRule::kFollow);
    // Every step notes its failure against the caller's name, so writers go through these and
    // never through the stream itself.
    bool Write(const void* data, std::size_t size);
    // Moves the write position (a gap past the end reads as zeros).
    bool Seek(std::uint64_t offset);
    bool Flush();
    // Flushes, syncs, closes and renames over the target, then syncs the folder; false on any
    // failure (the target untouched when it came before the rename).
    bool Commit();
    void Abandon();

private:
    // Notes errno against the name the caller gave when a step failed (ok false).
    bool Noted(bool ok) const;

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_target;
    CWorkingEntry m_entry;
    LinkRule m_links = LinkRule::kFollow;
};

// Removes the temporaries that saves killed while writing left in folder (only entries
// recognised by their record, never a file by its name).
void RemoveAbandonedSaves(const std::string& folder);
// The same in the folder open as folderFd (folder names it), never through a link at its name.
void RemoveAbandonedSavesAt(int folderFd, const std::string& folder);
// Syncs the folder itself, so the renames made in it survive a power loss; false (errno set)
// when it could not be opened or synced.
bool SyncFolder(const std::string& folder);
// The same for the folder open as folderFd.
bool SyncFolderAt(int folderFd);

// The whole of data as the file at path, through a CSafeFileWriter; false, and the old file
// untouched, on any failure.
bool WriteFileSafely(const std::string& path, const void* data, std::size_t size, LinkRule links = LinkRule::kFollow);
