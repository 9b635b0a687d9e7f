#include "platform/base/WorkingEntry.h"

#include "platform/base/RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kEntryPrefix[] = ".halvora-work-";
constexpr char kRecordMark[] = "halvora working entry";
constexpr char kRecordEnd[] = "end";  // a record without it was cut short
constexpr char kLockName[] = "lock";
constexpr char kRecordName[] = "record";
constexpr char kRecordDraftName[] = "record.new";
// An entry's record moves out beside its folder, under the folder's name and this, just before
// the folder goes: a removal cut short there is still recognised and finished.
constexpr char kLeavingSuffix[] = ".gone";
constexpr char kFileTag[] = "file ";
constexpr char kFolderTag[] = "folder ";
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

std::string KindLine(const std::string& kind) { return "kind " + kind; }

// The folder as a path names it: "" is the working folder.
std::string FolderPath(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

// A path inside the entry: no way out of it, nothing empty between the separators.
bool IsInsidePath(const std::string& relative)
{
    if (relative.empty() || relative.front() == '/')
        return false;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> SplitLines(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (const std::uint8_t byte : bytes) {
        if (byte == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(char(byte));
        }
    }
    return lines;
}

bool WriteWhole(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += std::size_t(wrote);
    }
    return true;
}

// Removes one name; one that is already gone counts as removed.
bool RemoveName(const std::string& path, bool folder)
{
    const int result = folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    return result == 0 || errno == ENOENT;
}

std::vector<std::string> ReadLines(const std::string& path, SmallFileRead& read)
{
    std::vector<std::uint8_t> bytes;
    read = ReadSmallRegularFile(path, kMaxRecordBytes, bytes);
    return read == SmallFileRead::kRead ? SplitLines(bytes) : std::vector<std::string>();
}

// Our mark, the kind, and the last line that says the record is whole.
bool IsWholeRecord(const std::vector<std::string>& lines, const std::string& kind)
{
    return lines.size() >= 3 && lines[0] == kRecordMark && lines[1] == KindLine(kind) && lines.back() == kRecordEnd;
}

// The entry's record. While there is none yet, its first draft (a program killed before the
// draft took the record's name) is read, and when whole it takes that name now, so that what
// follows goes as from any record.
std::vector<std::string> ReadRecord(const std::string& entry, const std::string& kind)
{
    SmallFileRead read;
    const std::string record = entry + "/" + kRecordName;
    std::vector<std::string> lines = ReadLines(record, read);
    if (read != SmallFileRead::kCannotOpen || errno != ENOENT)
        return lines;
    const std::string draft = entry + "/" + kRecordDraftName;
    lines = ReadLines(draft, read);
    if (!IsWholeRecord(lines, kind) || ::rename(draft.c_str(), record.c_str()) != 0)
        return {};
    return lines;
}

// Finishes a removal cut short once the record had moved out: the emptied folder, then the record.
void FinishLeaving(const std::string& folder, const std::string& name, const std::string& kind)
{
    const std::string record = folder + "/" + name;
    struct stat st {};
    SmallFileRead read;
    if (::lstat(record.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        !IsWholeRecord(ReadLines(record, read), kind))
        return;
    const std::string entry = record.substr(0, record.size() - std::strlen(kLeavingSuffix));
    if (RemoveName(entry, true))
        ::unlink(record.c_str());
}

// Our entry folder: a real folder of this user.
bool IsOurFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The lock of a program still running stays taken; a missing lock is a removal cut short.
bool TakeLockIfFree(const std::string& lockPath, int& fd)
{
    fd = ::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    ::close(fd);
    fd = -1;
    return false;
}
}  // namespace

std::string WorkingFileLine(const std::string& relative) { return kFileTag + relative; }

std::string WorkingFolderLine(const std::string& relative) { return kFolderTag + relative; }

WorkingEntryContents ContentsOf(const std::vector<std::string>& lines)
{
    WorkingEntryContents contents;
    for (const std::string& line : lines) {
        if (line.starts_with(kFileTag) && IsInsidePath(line.substr(std::strlen(kFileTag))))
            contents.files.push_back(line.substr(std::strlen(kFileTag)));
        else if (line.starts_with(kFolderTag) && IsInsidePath(line.substr(std::strlen(kFolderTag))))
            contents.folders.push_back(line.substr(std::strlen(kFolderTag)));
    }
    return contents;
}

CWorkingEntry::~CWorkingEntry()
{
    Release();
}

CWorkingEntry::CWorkingEntry(CWorkingEntry&& other) noexcept
    : m_path(std::move(other.m_path)), m_kind(std::move(other.m_kind)), m_lines(std::move(other.m_lines)),
      m_lockFd(other.m_lockFd)
{
    other.m_path.clear();
    other.m_lockFd = -1;
}

CWorkingEntry& CWorkingEntry::operator=(CWorkingEntry&& other) noexcept
{
    if (this != &other) {
        Release();
        m_path = std::move(other.m_path);
        m_kind = std::move(other.m_kind);
        m_lines = std::move(other.m_lines);
        m_lockFd = other.m_lockFd;
        other.m_path.clear();
        other.m_lockFd = -1;
    }
    return *this;
}

void CWorkingEntry::Release()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    m_path.clear();
    m_lines.clear();
}

bool CWorkingEntry::Create(const std::string& folder, const std::string& kind, const std::vector<std::string>& lines)
{
    Release();
    std::string pattern = FolderPath(folder);
    if (pattern.back() != '/')
        pattern += '/';
    pattern += std::string(kEntryPrefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return false;
    m_path = pattern;
    m_kind = kind;
    m_lockFd = ::open(File(kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0 && WriteRecord(lines, false))
        return true;
    const int error = errno;
    ::unlink(File(kRecordDraftName).c_str());
    ::unlink(File(kLockName).c_str());
    ::rmdir(m_path.c_str());
    Release();
    errno = error;
    return false;
}

bool CWorkingEntry::Rewrite(const std::vector<std::string>& lines)
{
    return IsOpen() && WriteRecord(lines, true);
}

bool CWorkingEntry::WriteRecord(const std::vector<std::string>& lines, bool synced)
{
    std::string text = std::string(kRecordMark) + "\n" + KindLine(m_kind) + "\n";
    for (const std::string& line : lines) {
        if (line.find('\n') != std::string::npos) {
            errno = EINVAL;
            return false;
        }
        text += line + "\n";
    }
    text += std::string(kRecordEnd) + "\n";
    const std::string draft = File(kRecordDraftName);
    const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A rewrite is synced before it takes the record's name, so after a crash the record is the
    // old one or this one whole; a first record lost to a crash costs only a leftover folder.
    bool ok = WriteWhole(fd, text) && (!synced || ::fsync(fd) == 0);
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(draft.c_str(), File(kRecordName).c_str()) == 0;
    if (!ok) {
        const int failed = errno != 0 ? errno : error;
        ::unlink(draft.c_str());
        errno = failed;
        return false;
    }
    m_lines = lines;
    return true;
}

bool CWorkingEntry::Remove(const FileStepHook& hook)
{
    if (!IsOpen())
        return true;
    CFileSteps steps(hook);
    const WorkingEntryContents contents = ContentsOf(m_lines);
    for (const std::string& file : contents.files)
        if (!steps.Next() || !RemoveName(File(file), false))
            return false;
    for (const std::string& folder : contents.folders)
        if (!steps.Next() || !RemoveName(File(folder), true))
            return false;
    // The lock goes before the record, and the record leaves last, to beside the folder: a
    // removal cut short anywhere leaves a record the next look recognises and finishes by.
    for (const char* name : {kRecordDraftName, kLockName})
        if (!steps.Next() || !RemoveName(File(name), false))
            return false;
    const std::string leaving = m_path + kLeavingSuffix;
    if (!steps.Next() || (::rename(File(kRecordName).c_str(), leaving.c_str()) != 0 && errno != ENOENT))
        return false;
    if (!steps.Next() || !RemoveName(m_path, true) || !steps.Next() || !RemoveName(leaving, false))
        return false;
    Release();
    return true;
}

bool CWorkingEntry::Adopt(const std::string& folder, const std::string& name, const std::string& kind)
{
    Release();
    if (!name.starts_with(kEntryPrefix))
        return false;
    const std::string path = FolderPath(folder) + "/" + name;
    if (!IsOurFolder(path))
        return false;
    int lockFd = -1;
    if (!TakeLockIfFree(path + "/" + kLockName, lockFd))
        return false;
    const std::vector<std::string> lines = ReadRecord(path, kind);
    if (!IsWholeRecord(lines, kind)) {
        if (lockFd >= 0)
            ::close(lockFd);
        return false;
    }
    m_path = path;
    m_kind = kind;
    m_lines.assign(lines.begin() + 2, lines.end() - 1);
    m_lockFd = lockFd;
    return true;
}

std::vector<CWorkingEntry> AbandonedWorkingEntries(const std::string& folder, const std::string& kind)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(FolderPath(folder).c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string_view(entry->d_name).starts_with(kEntryPrefix))
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    std::vector<CWorkingEntry> entries;
    for (const std::string& name : names) {
        if (name.ends_with(kLeavingSuffix)) {
            FinishLeaving(FolderPath(folder), name, kind);
            continue;
        }
        CWorkingEntry entry;
        if (entry.Adopt(folder, name, kind))
            entries.push_back(std::move(entry));
    }
    return entries;
}

void RemoveAbandonedWorkingEntries(const std::string& folder, const std::string& kind)
{
    for (CWorkingEntry& entry : AbandonedWorkingEntries(folder, kind))
        entry.Remove();
}
