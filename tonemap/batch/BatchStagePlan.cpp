/*
 * Turns a stage plan into record lines and reads such lines back into a plan, taking only what
 * StageRecordLines itself would write for the named set. Each spot is written as
 * "<folder>/<name>", where the prefix is "folder", "new" or "old", and each move carries device,
 * inode and size in decimal. ParseStageRecord works in three passes. It checks every tag and the
 * single set line, then ParseMoves checks each move's shape and its position, and then each
 * working file and folder line is checked against the set.
 */
#include "tonemap/batch/BatchStagePlan.h"

#include "tonemap/batch/BatchFolder.h"

#include <algorithm>
#include <charconv>

namespace {
constexpr char kSetTag[] = "set";
constexpr char kOldSourceTag[] = "old-source";
constexpr char kMoveTag[] = "move";
constexpr char kSetFolder[] = "folder";
constexpr char kNewFolder[] = "new";
constexpr char kOldFolder[] = "old";

std::string Placed(const StageSpot& spot)
{
    // The set's folder has no name inside the stage (StageFolderName gives ""), so it is written
    // with the "folder" prefix.
    const char* folder = spot.place == StagePlace::kFolder ? kSetFolder : StageFolderName(spot.place);
    return std::string(folder) + "/" + spot.name;
}

bool ParsePlaced(const std::string& placed, StageSpot& spot)
{
    // Only the first slash splits the text. For "old/a/b" the folder is "old" and the name is
    // "a/b", which the last check refuses.
    const std::size_t slash = placed.find('/');
    if (slash == std::string::npos)
        return false;
    const std::string folder = placed.substr(0, slash);
    spot.name = placed.substr(slash + 1);
    if (folder == kSetFolder)
        spot.place = StagePlace::kFolder;
    else if (folder == kNewFolder)
        spot.place = StagePlace::kNew;
    else if (folder == kOldFolder)
        spot.place = StagePlace::kOld;
    else
        return false;
    // A name that is empty, as in "new/", or that holds another slash is refused, so a spot names
    // one file directly inside its folder.
    return !spot.name.empty() && spot.name.find('/') == std::string::npos;
}

// The set's own files that a replacement moves out of the folder: its items and its source.
bool IsMovedOut(const std::string& name, const std::string& setName)
{
    std::string itemSet;
    std::uint64_t number = 0;
    // Either the set's source "<set>.krv" or an item whose parsed set name is setName; an item of
    // another set stays in the folder.
    return name == setName + kBatchKrvExtension || (ParseBatchItemName(name, itemSet, number) && itemSet == setName);
}

// Exactly the shapes a replacement writes; the set file's move only last.
bool IsSetMove(const StageMove& move, const std::string& setName, bool last)
{
    const std::string krv = setName + kBatchKrvExtension;
    const std::string setFile = setName + kBatchSetExtension;
    // A move keeps its file name; only its place changes.
    if (move.from.name != move.to.name)
        return false;
    // Moves out to "old/" may stand anywhere but last.
    if (move.from.place == StagePlace::kFolder && move.to.place == StagePlace::kOld)
        return !last && IsMovedOut(move.from.name, setName);
    if (move.from.place != StagePlace::kNew || move.to.place != StagePlace::kFolder)
        return false;
    // A move from "new/" into the folder must be the set file when it is last and the new source
    // otherwise. A one-move plan is therefore just "new/<set>.batch" into the folder.
    return last ? move.from.name == setFile : move.from.name == krv;
}

bool IsStageFile(const std::string& relative, const std::string& setName)
{
    StageSpot spot;
    if (!ParsePlaced(relative, spot) || spot.place == StagePlace::kFolder)
        return false;
    // "old/" may hold only files that were moved out; "new/" may hold only the new set file and
    // source.
    if (spot.place == StagePlace::kOld)
        return IsMovedOut(spot.name, setName);
    return spot.name == setName + kBatchSetExtension || spot.name == setName + kBatchKrvExtension;
}

bool ParseNumber(const std::string& field, std::uint64_t& number)
{
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, number);
    // A leading zero is refused, so each number has one spelling: "07" fails and "0" passes.
    // from_chars also refuses an empty field, a sign and a value past 64 bits.
    return error == std::errc() && stop == end && (field.size() == 1 || field[0] != '0');
}

// "from to" (an earlier version's record) or "from to device inode size".
bool ParseMove(const RecordLine& line, StageMove& move, bool& identified)
{
    if (line.fields.size() != 2 && line.fields.size() != 5)
        return false;
    // identified is never set back to true here, so a single two-field line marks the whole plan
    // as unidentified.
    if (line.fields.size() == 2)
        identified = false;
    return ParsePlaced(line.fields[0], move.from) && ParsePlaced(line.fields[1], move.to) &&
           (line.fields.size() == 2 || (ParseNumber(line.fields[2], move.file.device) &&
                                        ParseNumber(line.fields[3], move.file.inode) &&
                                        ParseNumber(line.fields[4], move.file.size)));
}

bool ParseMoves(const RecordLines& lines, StagePlan& plan)
{
    // Moves are gathered in record order. Other tags are skipped, because ParseStageRecord has
    // already checked them.
    for (const RecordLine& line : lines) {
        if (line.tag != kMoveTag)
            continue;
        StageMove move;
        if (!ParseMove(line, move, plan.identified))
            return false;
        plan.moves.push_back(std::move(move));
    }
    // Order is checked only after all moves are read, since which move is last is known only then.
    // An empty list passes.
    for (std::size_t i = 0; i < plan.moves.size(); ++i)
        if (!IsSetMove(plan.moves[i], plan.setName, i + 1 == plan.moves.size()))
            return false;
    return true;
}
}  // namespace

const char* StageFolderName(StagePlace place)
{
    switch (place) {
    case StagePlace::kNew: return kNewFolder;
    case StagePlace::kOld: return kOldFolder;
    case StagePlace::kFolder: break;
    }
    return "";
}

RecordLines StageRecordLines(const StagePlan& plan)
{
    // The set line comes first. The old-source line is written only once there are moves.
    RecordLines lines{{kSetTag, {plan.setName}}};
    if (!plan.moves.empty())
        lines.push_back({kOldSourceTag, {plan.oldSetHadSource ? "yes" : "no"}});
    for (const StageMove& move : plan.moves)
        lines.push_back({kMoveTag,
                         {Placed(move.from), Placed(move.to), std::to_string(move.file.device),
                          std::to_string(move.file.inode), std::to_string(move.file.size)}});
    lines.push_back(WorkingFileLine(std::string(kNewFolder) + "/" + plan.setName + kBatchSetExtension));
    lines.push_back(WorkingFileLine(std::string(kNewFolder) + "/" + plan.setName + kBatchKrvExtension));
    for (const StageMove& move : plan.moves)
        if (move.to.place == StagePlace::kOld)
            lines.push_back(WorkingFileLine(Placed(move.to)));
    lines.push_back(WorkingFolderLine(kNewFolder));
    lines.push_back(WorkingFolderLine(kOldFolder));
    return lines;
}

bool ParseStageRecord(const RecordLines& lines, StagePlan& plan)
{
    // Resets every field, so that nothing from an earlier plan carries over and identified starts
    // as true.
    plan = StagePlan();
    int sets = 0;
    for (const RecordLine& line : lines) {
        // A set or old-source line of the wrong shape falls to the last branch and refuses the
        // record.
        if (line.tag == kSetTag && line.fields.size() == 1) {
            plan.setName = line.fields[0];
            ++sets;
        } else if (line.tag == kOldSourceTag && line.fields.size() == 1 &&
                   (line.fields[0] == "yes" || line.fields[0] == "no")) {
            plan.oldSetHadSource = line.fields[0] == "yes";
        } else if (line.tag != kMoveTag && line.tag != kWorkingFileTag && line.tag != kWorkingFolderTag) {
            return false;
        }
    }
    if (sets != 1 || !IsAllowedBatchSetName(plan.setName) || !ParseMoves(lines, plan))
        return false;
    // A second pass is needed because the working lines can only be checked once the set name is
    // known, wherever its line stands.
    return std::all_of(lines.begin(), lines.end(), [&plan](const RecordLine& line) {
        if (line.tag == kWorkingFileTag)
            return line.fields.size() == 1 && IsStageFile(line.fields[0], plan.setName);
        if (line.tag == kWorkingFolderTag)
            return line.fields.size() == 1 && (line.fields[0] == kNewFolder || line.fields[0] == kOldFolder);
        return true;
    });
}
