#include "tonemap/batch/BatchSetReplace.h"

#include "platform/base/SafeFileWriter.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchSetFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr char kStagePrefix[] = ".halvora-set-";
constexpr std::size_t kStageSuffixLength = 6;  // mkdtemp's XXXXXX
constexpr char kSetExtension[] = ".batch";
constexpr char kKrvExtension[] = ".krv";

struct SetPlace {
    std::string folder;  // never empty: "." for the working folder
    std::string name;
};

SetPlace PlaceOf(const std::string& setPath)
{
    const std::size_t slash = setPath.find_last_of('/');
    if (slash == std::string::npos)
        return {".", setPath};
    return {slash == 0 ? "/" : setPath.substr(0, slash), setPath.substr(slash + 1)};
}

std::string Join(const std::string& folder, const std::string& name) { return WithTrailingSeparator(folder) + name; }

bool IsStageName(const std::string& name)
{
    const std::size_t prefix = sizeof kStagePrefix - 1;
    return name.size() == prefix + kStageSuffixLength && name.compare(0, prefix, kStagePrefix) == 0;
}

std::vector<std::string> FileNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

bool EndsWith(const std::string& text, const char* tail)
{
    const std::size_t length = std::strlen(tail);
    return text.size() > length && text.compare(text.size() - length, length, tail) == 0;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A stage: "new" holds the new set as written, "old" the old set's files moved aside, and
// "lock" is held while the replacing program lives.
class Stage {
public:
    explicit Stage(std::string path) : m_path(std::move(path)) {}
    std::string NewFolder() const { return m_path + "/new"; }
    std::string OldFolder() const { return m_path + "/old"; }
    std::string LockPath() const { return m_path + "/lock"; }

    // The new set file while it waits in the stage; empty once it has taken its place.
    std::string WaitingSetFile() const
    {
        for (const std::string& name : FileNamesIn(NewFolder()))
            if (EndsWith(name, kSetExtension))
                return Join(NewFolder(), name);
        return {};
    }

    // Puts the old files back (an HDR source that the new set brought in goes); false when one could not move.
    bool RollBack(const std::string& folder) const
    {
        const std::string broughtKrv = SourceBroughtIn(folder);
        bool restored = true;
        for (const std::string& name : FileNamesIn(OldFolder()))
            restored = ::rename(Join(OldFolder(), name).c_str(), Join(folder, name).c_str()) == 0 && restored;
        if (restored && !broughtKrv.empty())
            ::unlink(broughtKrv.c_str());
        return restored;
    }

    // The new HDR source already moved into the folder where no old one waits to go back; empty if none.
    std::string SourceBroughtIn(const std::string& folder) const
    {
        const std::string waiting = WaitingSetFile();
        int mode = -1;
        if (waiting.empty() || !ReadBatchSetMode(waiting, mode) || mode != kBatchSetHdr)
            return {};
        const std::string krvName = fs::path(waiting).stem().string() + kKrvExtension;
        if (Exists(Join(NewFolder(), krvName)) || Exists(Join(OldFolder(), krvName)))
            return {};
        return Join(folder, krvName);
    }

    void Remove() const
    {
        std::error_code error;
        fs::remove_all(m_path, error);
    }

    // Finishes a replacement its program left: undone while the new set file still waits,
    // else done. Old files are only ever deleted once the new set is in place.
    void Settle(const std::string& folder) const
    {
        const bool committed = WaitingSetFile().empty();
        if (committed || RollBack(folder))
            Remove();
    }

private:
    std::string m_path;
};

// Creates the stage beside the set, holding its lock through lockFd.
bool CreateStage(const std::string& folder, std::string& stagePath, int& lockFd)
{
    std::string pattern = Join(folder, kStagePrefix) + std::string(kStageSuffixLength, 'X');
    if (!::mkdtemp(pattern.data()))
        return false;
    stagePath = pattern;
    const Stage stage(stagePath);
    lockFd = ::open(stage.LockPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0 || ::mkdir(stage.NewFolder().c_str(), 0700) != 0 ||
        ::mkdir(stage.OldFolder().c_str(), 0700) != 0) {
        const int error = errno;
        if (lockFd >= 0)
            ::close(lockFd);
        lockFd = -1;
        stage.Remove();
        errno = error;
        return false;
    }
    return true;
}

// A stage no live program holds: its lock is missing or free.
bool IsAbandoned(const Stage& stage)
{
    const int fd = ::open(stage.LockPath().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A failure noted while writing into the stage, told as the file of the set it stands for.
FileFailure AsSetFile(FileFailure failure, const std::string& stageNew, const std::string& folder)
{
    if (failure.path.compare(0, stageNew.size() + 1, stageNew + "/") == 0)
        failure.path = Join(folder, failure.path.substr(stageNew.size() + 1));
    return failure;
}

// The steps that change the folder, each announced to the hook; a false step stops the swap.
class Swap {
public:
    Swap(const BatchReplaceStepHook& hook, FileFailure& failure) : m_hook(hook), m_failure(failure) {}

    bool Move(const std::string& from, const std::string& to, const std::string& blamed)
    {
        if (m_hook && !m_hook(m_step++)) {
            m_failure = {FileProblem::kDiskError, blamed, EIO};
            return false;
        }
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
        m_failure = {FileProblemFromErrno(errno, true), blamed, errno};
        return false;
    }
    void Announce()
    {
        if (m_hook)
            m_hook(m_step++);
    }

private:
    const BatchReplaceStepHook& m_hook;
    FileFailure& m_failure;
    int m_step = 0;
};

// Moves the old set's items and source into the stage, the new source and set file into the folder.
bool SwapIn(const SetPlace& place, const Stage& stage, Swap& swap)
{
    const std::string setFileName = place.name + kSetExtension;
    const std::string krvName = place.name + kKrvExtension;
    for (const std::string& name : BatchSetFileNames(Join(place.folder, place.name)))
        if (name != setFileName &&
            !swap.Move(Join(place.folder, name), Join(stage.OldFolder(), name), Join(place.folder, name)))
            return false;
    const std::string newKrv = Join(stage.NewFolder(), krvName);
    if (Exists(newKrv) && !swap.Move(newKrv, Join(place.folder, krvName), Join(place.folder, krvName)))
        return false;
    // The new set takes over here.
    return swap.Move(Join(stage.NewFolder(), setFileName), Join(place.folder, setFileName),
                     Join(place.folder, setFileName));
}

// Closes the lock when the replacement ends, however it ends.
struct LockHolder {
    int fd = -1;
    ~LockHolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
}  // namespace

bool CheckBatchSetReplaceable(const std::string& setPath, FileFailure& failure)
{
    const SetPlace place = PlaceOf(setPath);
    for (const std::string& path : {BatchSetFilePath(setPath), BatchKrvPath(setPath)}) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode)) {
            failure = {S_ISLNK(st.st_mode) ? FileProblem::kLink : FileProblem::kNotRegular, path, 0};
            return false;
        }
    }
    for (const std::string& name : BatchSetFileNames(setPath))
        if (IsWriteProtected(Join(place.folder, name))) {
            failure = {FileProblem::kReadOnly, Join(place.folder, name), 0};
            return false;
        }
    struct stat folder {};
    if (::stat(place.folder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        failure = {FileProblem::kFolderMissing, place.folder, 0};
        return false;
    }
    if (::access(place.folder.c_str(), W_OK | X_OK) != 0) {
        failure = {FileProblem::kFolderNotWritable, place.folder, errno};
        return false;
    }
    return true;
}

bool ReplaceBatchSet(const std::string& setPath, const BatchSetWriter& writeNewSet, FileFailure& failure,
                     const BatchReplaceStepHook& stepHook)
{
    const SetPlace place = PlaceOf(setPath);
    RecoverBatchSetReplacements(place.folder);
    if (!CheckBatchSetReplaceable(setPath, failure))
        return false;
    std::string stagePath;
    LockHolder lock;
    if (!CreateStage(place.folder, stagePath, lock.fd)) {
        failure = {FileProblemFromErrno(errno, true), place.folder, errno};
        return false;
    }
    const Stage stage(stagePath);
    ClearFileFailure();
    if (!writeNewSet(Join(stage.NewFolder(), place.name + kSetExtension), BatchSetFilePath(setPath))) {
        failure = AsSetFile(LastFileFailure(), stage.NewFolder(), place.folder);
        if (failure.problem == FileProblem::kNone)
            failure = {FileProblem::kOther, BatchSetFilePath(setPath), 0};
        stage.Remove();
        return false;
    }
    Swap swap(stepHook, failure);
    if (!SwapIn(place, stage, swap)) {
        if (stage.RollBack(place.folder))
            stage.Remove();
        return false;
    }
    swap.Announce();
    stage.Remove();
    return true;
}

void RecoverBatchSetReplacements(const std::string& folder)
{
    const std::string where = folder.empty() ? "." : folder;
    for (const std::string& name : FileNamesIn(where)) {
        if (!IsStageName(name))
            continue;
        const std::string path = Join(where, name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const Stage stage(path);
        if (IsAbandoned(stage))
            stage.Settle(where);
    }
}
