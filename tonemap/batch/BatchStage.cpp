#include "tonemap/batch/BatchStage.h"

#include "platform/base/FolderAt.h"
#include "platform/base/SafeFileWriter.h"
#include "tonemap/batch/BatchFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Renames without putting anything over a file in the way (unless replacing is the point);
// where the file system cannot say, the way is checked first.
bool MoveFileAt(int fromFd, const std::string& from, int toFd, const std::string& to, bool replace)
{
    if (replace)
        return ::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0;
    if (::renameat2(fromFd, from.c_str(), toFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st {};
    if (::fstatat(toFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0;
}

// A save killed between its last two steps may leave an empty folder in the stage, which only
// this program writes: such a folder may go (one that holds anything stays).
void RemoveEmptyFolders(int folderFd)
{
    for (const std::string& name : NamesInFolder(folderFd).value_or(std::vector<std::string>())) {
        struct stat st {};
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
    }
}

bool IsMove(const StageMove& move, StagePlace from, StagePlace to, const std::string& name)
{
    return move.from.place == from && move.to.place == to && move.from.name == name;
}

// The old source's move out and the new source's move in, when the plan has them.
const StageMove* OldSourceMove(const StagePlan& plan)
{
    for (const StageMove& move : plan.moves)
        if (IsMove(move, StagePlace::kFolder, StagePlace::kOld, plan.setName + kBatchKrvExtension))
            return &move;
    return nullptr;
}

const StageMove* NewSourceMove(const StagePlan& plan)
{
    for (const StageMove& move : plan.moves)
        if (IsMove(move, StagePlace::kNew, StagePlace::kFolder, plan.setName + kBatchKrvExtension))
            return &move;
    return nullptr;
}

bool IsSourceMove(const StagePlan& plan, const StageMove& move)
{
    return &move == OldSourceMove(plan) || &move == NewSourceMove(plan);
}
}  // namespace

CBatchStage::~CBatchStage()
{
    for (int* fd : {&m_folderFd, &m_newFd, &m_oldFd})
        CloseFd(*fd);
}

bool CBatchStage::Create(int folderFd, const std::string& folder, const std::string& setName)
{
    m_folder = folder;
    StagePlan plan;
    plan.setName = setName;
    if (!m_entry.CreateAt(folderFd, folder, kBatchStageKind, StageRecordLines(plan)))
        return false;
    if (::mkdirat(m_entry.Fd(), StageFolderName(StagePlace::kNew), 0700) == 0 &&
        ::mkdirat(m_entry.Fd(), StageFolderName(StagePlace::kOld), 0700) == 0 && OpenFolders(folderFd, false))
        return true;
    const int error = errno;
    m_entry.Remove();
    errno = error;
    return false;
}

bool CBatchStage::Adopt(int folderFd, const std::string& folder, CWorkingEntry entry)
{
    m_folder = folder;
    m_entry = std::move(entry);
    return OpenFolders(folderFd, true);
}

std::string CBatchStage::NewFolder() const
{
    return m_entry.File(StageFolderName(StagePlace::kNew));
}

int CBatchStage::FdOf(StagePlace place) const
{
    return place == StagePlace::kFolder ? m_folderFd : place == StagePlace::kNew ? m_newFd : m_oldFd;
}

// The set's folder and the stage's "new" and "old"; a missing stage folder (a program killed
// before making it) is no place for any file, a link or a file there refuses it.
bool CBatchStage::OpenFolders(int folderFd, bool missingAllowed)
{
    m_folderFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (m_folderFd < 0)
        return false;
    for (auto [place, fd] : {std::pair{StagePlace::kNew, &m_newFd}, std::pair{StagePlace::kOld, &m_oldFd}}) {
        *fd = OpenFolderAt(m_entry.Fd(), StageFolderName(place));
        if (*fd < 0 && !(missingAllowed && errno == ENOENT))
            return false;
    }
    return true;
}

bool CBatchStage::Holds(const StageSpot& spot, const FileIdentity& file) const
{
    FileIdentity here;
    const int fd = FdOf(spot.place);
    return fd >= 0 && FileIdentityAt(fd, spot.name, here) && here.SameFile(file);
}

bool CBatchStage::Taken(const StageSpot& spot) const
{
    struct stat st {};
    const int fd = FdOf(spot.place);
    return fd >= 0 && ::fstatat(fd, spot.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

CBatchStage::Where CBatchStage::Find(const StageMove& move) const
{
    if (Holds(move.to, move.file))
        return Where::kTo;
    return Holds(move.from, move.file) ? Where::kFrom : Where::kLost;
}

bool CBatchStage::Move(const StageSpot& from, const StageSpot& to, bool replace) const
{
    const int fromFd = FdOf(from.place);
    const int toFd = FdOf(to.place);
    if (fromFd < 0 || toFd < 0) {
        errno = ENOENT;
        return false;
    }
    return MoveFileAt(fromFd, from.name, toFd, to.name, replace);
}

StagePlan CBatchStage::PlanSwap(const std::string& setName, const std::vector<std::string>& movedOut) const
{
    StagePlan plan;
    plan.setName = setName;
    const std::string krvName = setName + kBatchKrvExtension;
    const auto add = [this, &plan](StageSpot from, StageSpot to) {
        StageMove move{std::move(from), std::move(to), {}};
        if (FileIdentityAt(FdOf(move.from.place), move.from.name, move.file))
            plan.moves.push_back(std::move(move));
    };
    for (const std::string& name : movedOut)
        add({StagePlace::kFolder, name}, {StagePlace::kOld, name});
    plan.oldSetHadSource = OldSourceMove(plan) != nullptr;
    add({StagePlace::kNew, krvName}, {StagePlace::kFolder, krvName});
    const std::string setFile = setName + kBatchSetExtension;
    add({StagePlace::kNew, setFile}, {StagePlace::kFolder, setFile});
    return plan;
}

bool CBatchStage::Make(const StagePlan& plan, std::size_t index) const
{
    const StageMove& move = plan.moves[index];
    const StageMove* oldSource = OldSourceMove(plan);
    const StageMove* newSource = NewSourceMove(plan);
    if (index + 1 == plan.moves.size())
        return Move(move.from, move.to, true);  // the take-over
    // An old source that a new one replaces keeps its place until that rename: a second name
    // in the stage holds it, so the set's file never stands without a source.
    if (&move == oldSource && newSource &&
        ::linkat(m_folderFd, move.from.name.c_str(), m_oldFd, move.to.name.c_str(), 0) == 0)
        return true;
    const bool overOldSource = &move == newSource && oldSource && Holds(oldSource->from, oldSource->file);
    return Move(move.from, move.to, overOldSource);
}

// The old source back in one rename over the new, or the new one out when the old set had
// none; nothing when the old source is in place.
bool CBatchStage::SourceUndoable(const StagePlan& plan) const
{
    const StageMove* oldSource = OldSourceMove(plan);
    const StageMove* newSource = NewSourceMove(plan);
    const StageSpot inFolder{StagePlace::kFolder, plan.setName + kBatchKrvExtension};
    if (!oldSource && !newSource)
        return true;
    if (newSource && Holds(inFolder, newSource->file))
        return !oldSource || Holds(oldSource->to, oldSource->file);
    if (oldSource && Holds(inFolder, oldSource->file))
        return true;
    if (Taken(inFolder))
        return false;
    return !oldSource || Holds(oldSource->to, oldSource->file);
}

bool CBatchStage::UndoSource(const StagePlan& plan, CFileSteps& steps) const
{
    const StageMove* oldSource = OldSourceMove(plan);
    const StageMove* newSource = NewSourceMove(plan);
    const StageSpot inFolder{StagePlace::kFolder, plan.setName + kBatchKrvExtension};
    if (oldSource && Holds(inFolder, oldSource->file))
        return true;
    if (newSource && Holds(inFolder, newSource->file))
        return steps.Next() && (oldSource ? Move(oldSource->to, inFolder, true) : Move(inFolder, newSource->from, false));
    return !oldSource || (steps.Next() && Move(oldSource->to, inFolder, false));
}

bool CBatchStage::Undo(const StagePlan& plan, CFileSteps& steps, FileFailure& failure) const
{
    // Everything is checked before anything moves: a stage not as it was left stays whole.
    bool asLeft = SourceUndoable(plan);
    for (std::size_t i = 0; asLeft && i + 1 < plan.moves.size(); ++i) {
        const StageMove& move = plan.moves[i];
        if (!IsSourceMove(plan, move))
            asLeft = Find(move) == Where::kFrom || (Find(move) == Where::kTo && !Taken(move.from));
    }
    if (!asLeft || (!plan.moves.empty() && Find(plan.moves.back()) != Where::kFrom)) {
        failure = Failed(FileProblem::kNotAsLeft);
        return false;
    }
    if (!UndoSource(plan, steps)) {
        failure = Failed(FileProblemFromErrno(errno, true), errno);
        return false;
    }
    for (auto move = plan.moves.rbegin(); move != plan.moves.rend(); ++move)
        if (!IsSourceMove(plan, *move) && Find(*move) == Where::kTo &&
            (!steps.Next() || !Move(move->to, move->from, false))) {
            failure = Failed(FileProblemFromErrno(errno, true), errno);
            return false;
        }
    return true;
}

void CBatchStage::Remove(CFileSteps& steps)
{
    if (!m_entry.IsOpen())
        return;
    if (m_newFd >= 0) {
        RemoveAbandonedSavesAt(m_newFd, NewFolder());
        RemoveEmptyFolders(m_newFd);
    }
    m_entry.Remove([&steps](int) {
        steps.Next();
        return true;
    });
}

bool CBatchStage::HoldsWhatGoesBack(const StagePlan& plan) const
{
    for (const StageMove& move : plan.moves) {
        const bool waits = move.from.place == StagePlace::kFolder && Holds(move.to, move.file) &&
                           !Holds(move.from, move.file);
        const bool newSourceIn = &move == NewSourceMove(plan) && Holds(move.to, move.file);
        if (waits || newSourceIn)
            return true;
    }
    return false;
}

bool CBatchStage::Settle(CFileSteps& steps, FileFailure& failure)
{
    StagePlan plan;
    if (!ParseStageRecord(m_entry.Lines(), plan))
        return true;  // not a stage's record: never taken
    if (!plan.identified) {
        failure = Failed(FileProblem::kOlderRecord);
        return false;
    }
    // Taken over, or undone and cut short while going (its new set file already gone, nothing
    // of the folder's in it), the stage only has to go; still before the take-over, it is undone.
    const Where setFile = plan.moves.empty() ? Where::kFrom : Find(plan.moves.back());
    const bool onlyToGo = setFile == Where::kTo || (setFile == Where::kLost && !Taken(plan.moves.back().from) &&
                                                    !HoldsWhatGoesBack(plan));
    if (!onlyToGo && !Undo(plan, steps, failure))
        return false;
    // What moved reaches the disk before the stage and what it holds go.
    if (!plan.moves.empty() && (!steps.Next() || !SyncFolderAt(m_folderFd))) {
        failure = {FileProblemFromErrno(errno, false), m_folder, errno};
        return false;
    }
    Remove(steps);
    return true;
}
