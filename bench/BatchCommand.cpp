// batch new|add|list|run: batch sets without a window, through the same code as the dialog.
//   batch new FOLDER SET IN [--pseudo]   New Batch Set: SET.batch (and SET.krv for an HDR source)
//   batch add FOLDER SET [options]       Add to Batch: the set's source with the options applied as
//                                        "tonemap" applies them; prints the new item's path
//   batch list FOLDER                    the batch panel's list, "%d: %s" per item; a stage a
//                                        replacement cut short left unsettled is named on
//                                        standard error (exit 1)
//   batch run FOLDER [--type T] [--auto-remove] [--overwrite]   Process Batch; an item Auto Remove
//                                        could not delete prints "..., kept: <file>: <why>"

#include <cstdio>
#include <set>
#include <string>

#include "bench/BenchCommand.h"
#include "bench/TonemapRequest.h"
#include "platform/base/FileFailure.h"
#include "platform/base/MessageBox.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchFolderLock.h"
#include "tonemap/batch/BatchItemAdd.h"
#include "tonemap/batch/BatchRun.h"
#include "tonemap/batch/BatchSetReplace.h"
#include "tonemap/batch/BatchSource.h"
#include "tonemap/batch/EngineBatchHost.h"
#include "tonemap/engine/finishing/KelvinTable.h"

namespace {
constexpr const char* kCannotSave = "Can't save the file";

// Messages of the imaging code go to standard error instead of a window.
void RouteMessagesToStderr()
{
    // Every message is answered with IDOK, so any question the imaging code asks takes its OK
    // choice without waiting for anyone.
    SetMessageBoxHandler([](const std::string& text, unsigned) {
        std::fprintf(stderr, "halvora-bench: %s\n", text.c_str());
        return int(IDOK);
    });
}

// "<file>: Can't save the file: <why>", naming the file that blocked the save.
int SaveFailed(const FileFailure& failure, const std::string& fallbackPath)
{
    // A failure with no problem recorded names the fallback path with the bare message; otherwise
    // the file that blocked the save is named with its reason.
    if (failure.problem == FileProblem::kNone)
        return BenchFail(fallbackPath, kCannotSave);
    return BenchFail(failure.path, std::string(kCannotSave) + ": " + BatchFailureReason(failure));
}

// Returns an empty path and sets why when the set name is refused; otherwise the folder with its
// separator followed by the set name, which callers pass on as the set's path.
std::string CheckedSetPath(const std::string& folder, const std::string& set, std::string& why)
{
    if (!IsAllowedBatchSetName(set)) {
        why = "This Batch Set name is not allowed";
        return {};
    }
    return WithTrailingSeparator(folder) + set;
}

int NewSet(const BenchArgs& args)
{
    // Takes exactly FOLDER SET IN, or those three with "--pseudo" as the fourth word; any other
    // count or fourth word fails.
    const bool pseudo = args.size() == 4 && args[3] == "--pseudo";
    if (args.size() != 3 && !pseudo)
        return BenchFail("batch new", "expected FOLDER SET IN [--pseudo]");
    std::string why;
    const std::string setPath = CheckedSetPath(args[0], args[1], why);
    if (setPath.empty())
        return BenchFail(args[1], why);
    // In the pseudo case the engine loads the source itself; otherwise the engine points at the
    // local source, which stays alive until the set is written.
    CToneMapEngine engine;
    CHdrImage source;
    if (pseudo) {
        if (!LoadPseudoSource(args[2], engine, why))
            return BenchFail(args[2], why);
        engine.m_bPseudoHdr = 1;
    } else {
        if (ReadHdr(args[2], source) != 0)
            return BenchFail(args[2], "not a readable HDR image (.hdr, .hdri, .krv)");
        engine.m_pSourceHdr = &source;
    }
    // The folder is created before the set is replaced into it.
    CreateFolderPath(args[0]);
    FileFailure failure;
    const auto write = [&engine](const std::string& setFile, const std::string& finalSetFile) {
        return WriteBatchSet(engine, setFile, finalSetFile);
    };
    // ReplaceBatchSet calls write with the file to write and the set file's final name; a success
    // that still recorded a failure only prints a warning and exits 0.
    if (!ReplaceBatchSet(setPath, write, failure))
        return SaveFailed(failure, BatchSetFilePath(setPath));
    if (failure.problem != FileProblem::kNone)
        std::fprintf(stderr, "halvora-bench: warning: %s\n", DescribeBatchFailure(failure).c_str());
    return 0;
}

// Only the options an item keeps; each within what the item file may hold.
bool CheckAddOptions(const BenchArgs& args, const TonemapRequest& request, std::string& why)
{
    static const std::set<std::string> allowed = {"--method", "--s1",     "--s2",     "--s3",     "--s4",    "--s5",
                                                  "--s6",     "--gamma",  "--filter", "--kelvin", "--denoise"};
    // Options start after FOLDER and SET and are read as name and value pairs, so only every other
    // word is checked as a name: "F S --gamma 100 --kelvin 5" checks --gamma and --kelvin.
    for (std::size_t i = 2; i < args.size(); i += 2)
        if (!allowed.count(args[i])) {
            why = "unknown option " + args[i];
            return false;
        }
    // The values themselves were already read by ParseRequest; here they are checked against what
    // an item file may hold.
    if (request.method < METHOD_GRADIENT_DOMAIN || request.method > METHOD_HUMAN_EYE || request.gammaPos < 40 ||
        request.gammaPos > 260 || request.filter < 0 || request.filter > 25 || request.kelvin < 0 ||
        request.kelvin > kKelvinRowCount || request.denoise < 0.0 || request.denoise > 60.0) {
        why = "--method takes -1..5, --gamma 40..260, --filter 0..25, --kelvin 0..35 and --denoise 0..60";
        return false;
    }
    return true;
}

int AddItem(const BenchArgs& args)
{
    TonemapRequest request;
    std::string why;
    // ParseRequest expects the tonemap command's IN OUT; here the same two leading words are
    // FOLDER and SET, so its usage message is replaced.
    if (!ParseRequest(args, request, why))
        return BenchFail("batch add", why == "expected IN OUT" ? "expected FOLDER SET [options]" : why);
    if (!CheckAddOptions(args, request, why))
        return BenchFail("batch add", why);
    const std::string setPath = CheckedSetPath(args[0], args[1], why);
    if (setPath.empty())
        return BenchFail(args[1], why);
    CToneMapEngine engine;
    CHdrImage source;
    if (!LoadBatchSet(engine, &source, BatchSetFilePath(setPath), why))
        return BenchFail(BatchSetFilePath(setPath), why);
    // A pseudo-HDR set accepts only these two methods.
    if (engine.m_bPseudoHdr && request.method != METHOD_EYE_CATCHING && request.method != METHOD_ULTRA_CONTRAST)
        return BenchFail("batch add", "a pseudo-HDR set has methods 0 and 1 only");
    request.pseudo = engine.m_bPseudoHdr != 0;
    // The Quick preview rendered below, after the sliders are set up and stored, is what writeItem
    // captures as the item's thumbnail.
    request.type = RENDER_QUICK;  // the thumbnail is the Quick preview
    SetUpEngine(request, engine);
    engine.StoreSliderValues();
    if (!engine.RunToneMapping(RENDER_QUICK))
        return BenchFail("batch add", "the method rendered nothing");
    std::string itemPath;
    FileFailure failure;
    const auto writeItem = [&engine](const std::string& path) {
        return WriteBatchItemFile(path, CaptureBatchItem(engine, engine.m_previewImage));
    };
    // AddBatchItem chooses the item's path, calls writeItem with it and reports it through
    // itemPath.
    if (!AddBatchItem(setPath, {}, writeItem, itemPath, failure))
        return SaveFailed(failure, setPath);
    if (failure.problem != FileProblem::kNone)
        std::fprintf(stderr, "halvora-bench: warning: %s\n", DescribeBatchFailure(failure).c_str());
    std::printf("%s\n", itemPath.c_str());
    return 0;
}

int ListItems(const BenchArgs& args)
{
    if (args.size() != 1)
        return BenchFail("batch list", "expected FOLDER");
    int number = 1;
    FileFailure unsettled;
    // Items are numbered from 1; unsettled is filled only when a replacement left a stage
    // unsettled.
    for (const BatchListEntry& item : ListBatchItems(args[0], BatchFolderWait::kAwhile, &unsettled))
        std::printf("%d: %s\n", number++, item.fileName.c_str());
    if (unsettled.problem == FileProblem::kNone)
        return 0;
    // Standard output is flushed first, so the list comes out before the message when both streams
    // go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "halvora-bench: %s\n", DescribeBatchFailure(unsettled).c_str());
    return 1;
}

std::string FileName(const std::string& path)
{
    // Without a slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is kept;
    // "out/b.krv" gives "b.krv".
    return path.substr(path.find_last_of('/') + 1);
}

// Prints each item's line as the run finishes it.
class PrintingBatchHost : public CEngineBatchHost {
public:
    void ItemFinished(const BatchItemOutcome& outcome) override
    {
        // Three line forms: ok with the reason a file was kept, plain ok, or failed with its
        // reason; each line is flushed so it shows as soon as its item finishes.
        if (outcome.ok && !outcome.keptReason.empty())
            std::printf("%d %s ok %s, kept: %s\n", outcome.position, FileName(outcome.itemPath).c_str(),
                        FileName(outcome.outputPath).c_str(), outcome.keptReason.c_str());
        else if (outcome.ok)
            std::printf("%d %s ok %s\n", outcome.position, FileName(outcome.itemPath).c_str(),
                        FileName(outcome.outputPath).c_str());
        else
            std::printf("%d %s failed %s\n", outcome.position, FileName(outcome.itemPath).c_str(),
                        outcome.reason.c_str());
        std::fflush(stdout);
    }
};

bool ParseRunOptions(const BenchArgs& args, BatchRunOptions& options, bool& overwrite, std::string& why)
{
    // args[0] is the folder, so options start at 1; a --type with no value after it falls through
    // to the unknown-option failure, and a repeated --type keeps the last value.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--auto-remove") {
            options.autoRemove = true;
        } else if (args[i] == "--overwrite") {
            overwrite = true;
        } else if (args[i] == "--type" && i + 1 < args.size()) {
            options.extension = args[++i];
            if (options.extension != "jpg" && options.extension != "png" && options.extension != "bmp" &&
                options.extension != "psd") {
                why = "--type takes jpg, png, bmp or psd";
                return false;
            }
        } else {
            why = "unknown option " + args[i];
            return false;
        }
    }
    return true;
}

int RunItems(const BenchArgs& args)
{
    BatchRunOptions options;
    bool overwrite = false;
    std::string why;
    // A missing folder, or a first word starting with "--", is refused, so an option is never
    // taken for the folder.
    if (args.empty() || args[0].rfind("--", 0) == 0)
        return BenchFail("batch run", "expected FOLDER [--type jpg|png|bmp|psd] [--auto-remove] [--overwrite]");
    if (!ParseRunOptions(args, options, overwrite, why))
        return BenchFail("batch run", why);
    FileFailure unsettled;
    const std::vector<BatchListEntry> items = ListBatchItems(args[0], BatchFolderWait::kAwhile, &unsettled);
    // An unsettled stage is reported, but the run goes on with the items listed.
    if (unsettled.problem != FileProblem::kNone)
        std::fprintf(stderr, "halvora-bench: %s\n", DescribeBatchFailure(unsettled).c_str());
    // The dialog's "Overwrite?" answered No: nothing renders.
    const std::vector<std::string> existing =
        overwrite ? std::vector<std::string>() : ExistingBatchOutputs(items, options.extension);
    // Without --overwrite, each output that already exists is named and the command exits 1 before
    // anything renders.
    for (const std::string& output : existing)
        std::printf("batch: would overwrite %s\n", FileName(output).c_str());
    if (!existing.empty())
        return 1;
    PrintingBatchHost host;
    const BatchRunResult result = RunBatch(items, options, host);
    if (result.kept > 0)
        std::printf("batch: %d done, %d failed, %d kept\n", result.done, result.failed, result.kept);
    else
        std::printf("batch: %d done, %d failed\n", result.done, result.failed);
    // Exits 1 when any item failed or had a file kept.
    return result.failed == 0 && result.kept == 0 ? 0 : 1;
}

int RunBatchCommand(const BenchArgs& args)
{
    RouteMessagesToStderr();
    const std::string verb = args.empty() ? "" : args[0];
    // Drops the verb; with no arguments both the verb and rest are empty and the command ends in
    // the usage failure.
    const BenchArgs rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (verb == "new")
        return NewSet(rest);
    if (verb == "add")
        return AddItem(rest);
    if (verb == "list")
        return ListItems(rest);
    if (verb == "run")
        return RunItems(rest);
    return BenchFail("batch", "expected new, add, list or run");
}
}  // namespace

HALVORA_BENCH_COMMAND(batch,
                      "new FOLDER SET IN [--pseudo] | add FOLDER SET [--method N] [--s1 V .. --s6 V] [--gamma POS] "
                      "[--filter N] [--kelvin N] [--denoise A] | list FOLDER | run FOLDER [--type jpg|png|bmp|psd] "
                      "[--auto-remove] [--overwrite]",
                      "batch sets without a window: make a set, add an item, list the folder, process the batch",
                      RunBatchCommand);
