#include "platform/base/WorkingEntry.h"

#include "platform/base/FolderAt.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kEntryPrefix[] = ".halvora-work-";
// An entry is made under this name and takes the entry's name only once its lock is held and its
// record written: a folder of kEntryPrefix is never one its maker is still making.
constexpr char kMakingPrefix[] = ".halvora-making-";
// Records of this mark encode their names; the older mark's records held them raw, and are
// read only when each field is one word.
constexpr char kRecordMark[] = "halvora working entry 2";
constexpr char kRawRecordMark[] = "halvora working entry";
constexpr char kRecordEnd[] = "end";  // a record without it was cut short
constexpr char kLockName[] = "lock";
constexpr char kRecordName[] = "record";
constexpr char kRecordDraftName[] = "record.new";
// An entry's record moves out beside its folder, under the folder's name and this, just before
// the folder goes: a removal cut short there is still recognised and finished.
constexpr char kLeavingSuffix[] = ".gone";
constexpr std::size_t kMaxRecordBytes = 64 * 1024;
// A folder made by another program can vanish under a new entry (removed as stranded before
// its lock was taken); making it again is then the answer.
constexpr int kCreateAttempts = 4;

std::string KindLine(const std::string& kind) { return "kind " + kind; }

WorkingEntryMakingHook& MakingHook()
{
    static WorkingEntryMakingHook hook;
    return hook;
}

void TellMakingHook(const std::string& path, int step)
{
    const int error = errno;
    if (MakingHook())
        MakingHook()(path, step);
    errno = error;
}

// prefix and six random letters.
bool RandomName(const char* prefix, std::string& name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        return false;
    name = prefix;
    for (const unsigned char byte : bytes)
        name.push_back(kLetters[byte % (sizeof kLetters - 1)]);
    return true;
}

// A new folder of a name nothing takes, made in folderFd; false (errno set) when none can be.
bool MakeFolderNamed(int folderFd, const char* prefix, std::string& name)
{
    for (int tries = 0; tries < 100; ++tries) {
        if (!RandomName(prefix, name))
            return false;
        if (::mkdirat(folderFd, name.c_str(), 0700) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Renames from to a new name of prefix that nothing takes; false (errno set) when none can be had.
bool RenameToFreeName(int folderFd, const std::string& from, const char* prefix, std::string& name)
{
    for (int tries = 0; tries < 100; ++tries) {
        if (!RandomName(prefix, name))
            return false;
        if (::renameat2(folderFd, from.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system that cannot refuse to replace: a name taken now is passed over.
            struct stat st {};
            if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            return ::renameat(folderFd, from.c_str(), folderFd, name.c_str()) == 0;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The lock name in entryFd is still the file made as lockFd: no clean-up took the folder
// between its making and its lock.
bool IsSameFile(int entryFd, const char* name, int fd)
{
    struct stat named {}, made {};
    return ::fstatat(entryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &made) == 0 &&
           named.st_dev == made.st_dev && named.st_ino == made.st_ino;
}

// The folder as a path names it: "" is the working folder.
std::string FolderPath(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

int OpenFolder(const std::string& folder)
{
    return ::open(FolderPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool IsSafeByte(unsigned char byte)
{
    // strchr finds the terminator too: byte 0 is ruled out first.
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           (byte != 0 && std::strchr("._-/+,=@~", byte) != nullptr);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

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
        const std::string_view part(relative.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool ParseLine(const std::string& text, bool encoded, RecordLine& line)
{
    std::vector<std::string> words = SplitAt(text, ' ');
    line.tag = words.front();
    line.fields.clear();
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string field;
        if (words[i].empty() || (encoded ? !DecodeRecordField(words[i], field) : (field = words[i], false)))
            return false;
        line.fields.push_back(std::move(field));
    }
    return !line.tag.empty();
}

// The lines of a whole record of the kind, each field decoded; false for anything else. encoded
// (when given) says whether it is of the current mark.
bool ParseRecord(const std::string& text, const std::string& kind, RecordLines& lines, bool* encodedMark = nullptr)
{
    if (text.empty() || text.back() != '\n')
        return false;
    const std::vector<std::string> rows = SplitAt(text.substr(0, text.size() - 1), '\n');
    if (rows.size() < 3 || rows[1] != KindLine(kind) || rows.back() != kRecordEnd)
        return false;
    const bool encoded = rows[0] == kRecordMark;
    if (!encoded && rows[0] != kRawRecordMark)
        return false;
    if (encodedMark)
        *encodedMark = encoded;
    lines.clear();
    for (std::size_t i = 2; i + 1 < rows.size(); ++i) {
        RecordLine line;
        if (!ParseLine(rows[i], encoded, line))
            return false;
        lines.push_back(std::move(line));
    }
    return true;
}

// What the record names inside the entry: one name each, inside it.
bool NamesStayInside(const RecordLines& lines)
{
    for (const RecordLine& line : lines)
        if ((line.tag == kWorkingFileTag || line.tag == kWorkingFolderTag) &&
            (line.fields.size() != 1 || !IsInsidePath(line.fields[0])))
            return false;
    return true;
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

// A regular file of at most kMaxRecordBytes inside folderFd, never through a link.
bool ReadSmallFileAt(int folderFd, const std::string& name, std::string& text)
{
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= kMaxRecordBytes;
    text.clear();
    char buffer[4096];
    for (ssize_t got; ok && (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        ok = got > 0 && text.size() + std::size_t(got) <= kMaxRecordBytes;
        if (ok)
            text.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return ok;
}

bool ReadRecordAt(int folderFd, const std::string& name, const std::string& kind, const RecordCheck& check,
                  RecordLines& lines)
{
    std::string text;
    return ReadSmallFileAt(folderFd, name, text) && ParseRecord(text, kind, lines) && NamesStayInside(lines) &&
           (!check || check(lines));
}

bool NameExistsAt(int folderFd, const std::string& name)
{
    struct stat st {};
    return ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes one name; one already gone counts as removed.
bool UnlinkAt(int folderFd, const std::string& name, bool folder)
{
    return ::unlinkat(folderFd, name.c_str(), folder ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT;
}

// The entry's record. While there is none yet, its first draft (a program killed before the
// draft took the record's name) is read, and when whole and accepted it takes that name now,
// so that what follows goes as from any record.
bool ReadEntryRecord(int entryFd, const std::string& kind, const RecordCheck& check, RecordLines& lines)
{
    if (NameExistsAt(entryFd, kRecordName))
        return ReadRecordAt(entryFd, kRecordName, kind, check, lines);
    return ReadRecordAt(entryFd, kRecordDraftName, kind, check, lines) &&
           ::renameat(entryFd, kRecordDraftName, entryFd, kRecordName) == 0;
}

// Our entry folder: a real folder of this user, opened without following a link.
int OpenOurEntry(int folderFd, const std::string& name)
{
    const int fd = OpenFolderAt(folderFd, name);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A whole record of the kind in the older mark that the kind's check refused (a name with a
// space split into words): never acted on, but named.
bool HoldsOlderRecord(int entryFd, const std::string& kind)
{
    std::string text;
    RecordLines lines;
    bool encoded = true;
    return ReadSmallFileAt(entryFd, kRecordName, text) && ParseRecord(text, kind, lines, &encoded) && !encoded;
}

// Finishes a removal cut short once the record had moved out: the emptied folder, then the record.
void FinishLeaving(int folderFd, const std::string& name, const std::string& kind, const RecordCheck& check)
{
    struct stat st {};
    RecordLines lines;
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || !ReadRecordAt(folderFd, name, kind, check, lines))
        return;
    const std::string entry = name.substr(0, name.size() - std::strlen(kLeavingSuffix));
    if (UnlinkAt(folderFd, entry, true))
        ::unlinkat(folderFd, name.c_str(), 0);
}

// Only the names an entry holds before it takes its name: a program killed while making it.
// An older version gave the entry its name at once, and took it from there before its record.
bool HoldsOnlyBeginnings(int entryFd, bool withRecord)
{
    const auto names = NamesInFolder(entryFd);
    return names && std::all_of(names->begin(), names->end(), [withRecord](const std::string& name) {
               return name == kLockName || name == kRecordDraftName || (withRecord && name == kRecordName);
           });
}

// Unchanged for longer than its maker takes between making it and taking its lock.
bool LeftAlone(int entryFd)
{
    struct stat st {};
    return ::fstat(entryFd, &st) == 0 && std::time(nullptr) - st.st_mtime > kWorkingEntryMakingSeconds;
}

// A folder a program was killed while making (under the making name, or, by an older version,
// under the entry's name before its record): removed once its lock is free and it was left
// alone a while. A maker still at work finds its folder gone or its lock taken and makes
// another, so the wait only spares it that. Where the file system keeps no locks, only a
// program that holds the folder alone may.
void RemoveIfStranded(int folderFd, const std::string& name, int entryFd, bool alone)
{
    const bool making = name.starts_with(kMakingPrefix);
    if ((!making && NameExistsAt(entryFd, kRecordName)) || !HoldsOnlyBeginnings(entryFd, making) ||
        !LeftAlone(entryFd))
        return;
    CFileLock lock;
    if (NameExistsAt(entryFd, kLockName)) {
        lock.TryTake(entryFd, kLockName, name, false);
        const CFileLock::State state = lock.GetState();
        if (state != CFileLock::State::kHeld && !(alone && state == CFileLock::State::kAlone))
            return;  // its program still runs, or nothing can say it does not
    }
    struct stat st {};
    for (const char* file : {kRecordDraftName, kRecordName})
        if (::fstatat(entryFd, file, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            return;
    UnlinkAt(entryFd, kRecordDraftName, false);
    UnlinkAt(entryFd, kRecordName, false);
    UnlinkAt(entryFd, kLockName, false);
    ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
}

// A new entry goes ahead unless another program holds its lock: where the file system keeps
// no locks or refuses this one outright, no other program can take the entry either.
bool MayGoAhead(CFileLock::State state, const CFileLock& lock)
{
    return state == CFileLock::State::kHeld || state == CFileLock::State::kAlone ||
           (state == CFileLock::State::kNone && lock.Failure().problem == FileProblem::kOther);
}

std::string RecordText(const std::string& kind, const RecordLines& lines)
{
    std::string text = std::string(kRecordMark) + "\n" + KindLine(kind) + "\n";
    for (const RecordLine& line : lines) {
        text += line.tag;
        for (const std::string& field : line.fields)
            text += " " + EncodeRecordField(field);
        text += "\n";
    }
    return text + kRecordEnd + "\n";
}
}  // namespace

bool CFileSteps::Next()
{
    if (!m_hook)
        return true;
    errno = 0;
    if (m_hook(m_next++))
        return true;
    if (errno == 0)
        errno = EIO;
    return false;
}

RecordLine WorkingFileLine(const std::string& relative) { return {kWorkingFileTag, {relative}}; }

RecordLine WorkingFolderLine(const std::string& relative) { return {kWorkingFolderTag, {relative}}; }

std::string EncodeRecordField(const std::string& name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string field;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsSafeByte(byte)) {
            field.push_back(c);
        } else {
            field.push_back('%');
            field.push_back(kHex[byte >> 4]);
            field.push_back(kHex[byte & 15]);
        }
    }
    return field;
}

bool DecodeRecordField(const std::string& field, std::string& name)
{
    name.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (IsSafeByte(byte)) {
            name.push_back(field[i]);
            continue;
        }
        if (byte != '%' || i + 2 >= field.size())
            return false;
        const int high = HexValue(field[i + 1]);
        const int low = HexValue(field[i + 2]);
        if (high < 0 || low < 0 || high * 16 + low == 0 || IsSafeByte(static_cast<unsigned char>(high * 16 + low)))
            return false;
        name.push_back(char(high * 16 + low));
        i += 2;
    }
    return !name.empty();
}

CWorkingEntry::~CWorkingEntry()
{
    Release();
}

CWorkingEntry::CWorkingEntry(CWorkingEntry&& other) noexcept
    : m_path(std::move(other.m_path)), m_kind(std::move(other.m_kind)), m_lines(std::move(other.m_lines)),
      m_name(std::move(other.m_name)), m_fd(other.m_fd), m_folderFd(other.m_folderFd), m_lock(std::move(other.m_lock))
{
    other.m_path.clear();
    other.m_fd = -1;
    other.m_folderFd = -1;
}

CWorkingEntry& CWorkingEntry::operator=(CWorkingEntry&& other) noexcept
{
    if (this != &other) {
        Release();
        m_path = std::move(other.m_path);
        m_kind = std::move(other.m_kind);
        m_lines = std::move(other.m_lines);
        m_name = std::move(other.m_name);
        m_fd = other.m_fd;
        m_folderFd = other.m_folderFd;
        m_lock = std::move(other.m_lock);
        other.m_path.clear();
        other.m_fd = -1;
        other.m_folderFd = -1;
    }
    return *this;
}

void CWorkingEntry::Release()
{
    m_lock.Release();
    for (int* fd : {&m_fd, &m_folderFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_path.clear();
    m_name.clear();
    m_lines.clear();
}

bool CWorkingEntry::Create(const std::string& folder, const std::string& kind, const RecordLines& lines)
{
    const int folderFd = OpenFolder(folder);
    if (folderFd < 0)
        return false;
    const bool made = CreateAt(folderFd, folder, kind, lines);
    const int error = errno;
    ::close(folderFd);
    errno = error;
    return made;
}

bool CWorkingEntry::CreateAt(int folderFd, const std::string& folder, const std::string& kind,
                             const RecordLines& lines)
{
    Release();
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (!MakeFolderNamed(folderFd, kMakingPrefix, m_name))
            return false;
        m_path = FolderPath(folder) + "/" + m_name;
        m_kind = kind;
        TellMakingHook(m_path, 0);
        m_folderFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
        m_fd = m_folderFd >= 0 ? OpenFolderAt(m_folderFd, m_name) : -1;
        const int lockFd = m_fd >= 0 ? ::openat(m_fd, kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                                     : -1;
        TellMakingHook(m_path, 1);
        bool made = lockFd >= 0 && MayGoAhead(m_lock.TryTake(m_fd, kLockName, File(kLockName), false), m_lock);
        TellMakingHook(m_path, 2);
        if (made && !IsSameFile(m_fd, kLockName, lockFd)) {
            errno = ENOENT;
            made = false;
        }
        made = made && WriteRecord(lines, false);
        TellMakingHook(m_path, 3);
        std::string entryName;
        made = made && RenameToFreeName(folderFd, m_name, kEntryPrefix, entryName);
        int error = m_lock.GetState() == CFileLock::State::kBusy ? EWOULDBLOCK : errno;
        if (lockFd >= 0)
            ::close(lockFd);
        if (made) {
            m_name = entryName;
            m_path = FolderPath(folder) + "/" + m_name;
            return true;
        }
        if (m_fd >= 0) {
            for (const char* name : {kRecordDraftName, kRecordName, kLockName})
                UnlinkAt(m_fd, name, false);
        }
        ::unlinkat(folderFd, m_name.c_str(), AT_REMOVEDIR);
        Release();
        errno = error;
        // Gone, or taken between its making and its lock by another program's clean-up: a new
        // folder is made.
        if (error != ENOENT && error != EWOULDBLOCK)
            return false;
    }
    return false;
}

void SetWorkingEntryMakingHookForTests(WorkingEntryMakingHook hook) { MakingHook() = std::move(hook); }

bool CWorkingEntry::Rewrite(const RecordLines& lines)
{
    return IsOpen() && WriteRecord(lines, true);
}

bool CWorkingEntry::WriteRecord(const RecordLines& lines, bool synced)
{
    for (const RecordLine& line : lines)
        for (const std::string& field : line.fields)
            if (field.empty() || field.find('\0') != std::string::npos) {
                errno = EINVAL;
                return false;
            }
    const std::string text = RecordText(m_kind, lines);
    const int fd = ::openat(m_fd, kRecordDraftName, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A rewrite is synced before it takes the record's name, so after a crash the record is the
    // old one or this one whole; a first record lost to a crash costs only a leftover folder.
    bool ok = WriteWhole(fd, text) && (!synced || ::fsync(fd) == 0);
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::renameat(m_fd, kRecordDraftName, m_fd, kRecordName) == 0;
    if (!ok) {
        const int failed = errno != 0 ? errno : error;
        UnlinkAt(m_fd, kRecordDraftName, false);
        errno = failed;
        return false;
    }
    m_lines = lines;
    return true;
}

// Removes a name the record gives, each level below the entry opened without following a link.
bool CWorkingEntry::RemoveNamed(const std::string& relative, bool folder) const
{
    const std::vector<std::string> parts = SplitAt(relative, '/');
    int at = m_fd;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = OpenFolderAt(at, parts[i]);
        const int error = errno;
        if (at != m_fd)
            ::close(at);
        if (next < 0)
            return error == ENOENT;
        at = next;
    }
    const bool removed = UnlinkAt(at, parts.back(), folder);
    if (at != m_fd)
        ::close(at);
    return removed;
}

bool CWorkingEntry::Remove(const FileStepHook& hook)
{
    if (!IsOpen())
        return true;
    CFileSteps steps(hook);
    for (const RecordLine& line : m_lines)
        if (line.tag == kWorkingFileTag && (!steps.Next() || !RemoveNamed(line.fields[0], false)))
            return false;
    for (const RecordLine& line : m_lines)
        if (line.tag == kWorkingFolderTag && (!steps.Next() || !RemoveNamed(line.fields[0], true)))
            return false;
    // The lock goes before the record, and the record leaves last, to beside the folder: a
    // removal cut short anywhere leaves a record the next look recognises and finishes by.
    for (const char* name : {kRecordDraftName, kLockName})
        if (!steps.Next() || !UnlinkAt(m_fd, name, false))
            return false;
    const std::string leaving = m_name + kLeavingSuffix;
    if (!steps.Next() || (::renameat(m_fd, kRecordName, m_folderFd, leaving.c_str()) != 0 && errno != ENOENT))
        return false;
    if (!steps.Next() || !UnlinkAt(m_folderFd, m_name, true) || !steps.Next() || !UnlinkAt(m_folderFd, leaving, false))
        return false;
    Release();
    return true;
}

bool CWorkingEntry::Adopt(int folderFd, const std::string& folder, const std::string& name, const std::string& kind,
                          const RecordCheck& check, bool alone, FileFailure* busy)
{
    Release();
    if (!name.starts_with(kEntryPrefix) || name.ends_with(kLeavingSuffix))
        return false;
    const int fd = OpenOurEntry(folderFd, name);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_folderFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    m_path = FolderPath(folder) + "/" + name;
    m_name = name;
    m_kind = kind;
    // A missing lock is a removal cut short; the record then says what is left to go.
    const bool hasLock = NameExistsAt(m_fd, kLockName);
    if (hasLock)
        m_lock.TryTake(m_fd, kLockName, File(kLockName), false);
    RecordLines lines;
    const bool ours = ReadRecordAt(m_fd, NameExistsAt(m_fd, kRecordName) ? kRecordName : kRecordDraftName, kind,
                                   check, lines);
    const bool mayTake = !hasLock || m_lock.GetState() == CFileLock::State::kHeld ||
                         (alone && m_lock.GetState() == CFileLock::State::kAlone);
    if (ours && !mayTake && busy)
        *busy = m_lock.GetState() == CFileLock::State::kAlone
                    ? FileFailure{FileProblem::kOther, File(kLockName), ENOLCK}
                    : m_lock.Failure();
    if (!ours || !mayTake || !ReadEntryRecord(m_fd, kind, check, lines)) {
        Release();
        return false;
    }
    m_lines = std::move(lines);
    return true;
}

AbandonedEntries AbandonedWorkingEntries(const std::string& folder, const std::string& kind, const RecordCheck& check,
                                         bool alone)
{
    const int folderFd = OpenFolder(folder);
    if (folderFd < 0)
        return {};
    AbandonedEntries found = AbandonedWorkingEntriesAt(folderFd, folder, kind, check, alone);
    ::close(folderFd);
    return found;
}

AbandonedEntries AbandonedWorkingEntriesAt(int folderFd, const std::string& folder, const std::string& kind,
                                           const RecordCheck& check, bool alone)
{
    AbandonedEntries found;
    for (const std::string& name : NamesInFolder(folderFd).value_or(std::vector<std::string>())) {
        if (name.starts_with(kMakingPrefix)) {
            if (const int entryFd = OpenOurEntry(folderFd, name); entryFd >= 0) {
                RemoveIfStranded(folderFd, name, entryFd, alone);
                ::close(entryFd);
            }
            continue;
        }
        if (!name.starts_with(kEntryPrefix))
            continue;
        if (name.ends_with(kLeavingSuffix)) {
            FinishLeaving(folderFd, name, kind, check);
            continue;
        }
        FileFailure busy;
        CWorkingEntry entry;
        if (entry.Adopt(folderFd, folder, name, kind, check, alone, &busy)) {
            found.entries.push_back(std::move(entry));
        } else if (busy.problem != FileProblem::kNone) {
            found.passedBy.push_back(busy);
        } else if (const int entryFd = OpenOurEntry(folderFd, name); entryFd >= 0) {
            if (HoldsOlderRecord(entryFd, kind))
                found.older.push_back({FileProblem::kOlderRecord, FolderPath(folder) + "/" + name, 0});
            else
                RemoveIfStranded(folderFd, name, entryFd, alone);
            ::close(entryFd);
        }
    }
    return found;
}
