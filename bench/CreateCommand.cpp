// create [--ev auto|E1,E2,...] [--weighting 0|1|2] [--response 0|1|2] [--weighting-curve FILE]
// [--response-curve FILE] [--align [--rotation]] OUT.hdr IN1 [IN2 ...]: the Create New HDRI
// workflow without windows. EVs come from the pictures' metadata (Guess EV fills them when more
// than one is missing) or from --ev; --align runs the Align Files dialog's OK without changes,
// with custom curves (choice 2) sampled from the curve files or the defaults as HDR Options does.
// Prints one line per source, the alignment found, and the merge.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchCommand.h"
#include "bench/BenchSources.h"
#include "bench/ConsoleAlignHost.h"
#include "create/core/AlignEngine.h"
#include "create/core/CreateWorkflow.h"
#include "create/core/ExposureMetadata.h"
#include "create/core/GuessEv.h"
#include "create/core/SimulatorRecords.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "image/MergeCurveTable.h"
#include "image/ThumbnailLoader.h"
#include "platform/base/MessageBox.h"
#include "platform/archive/CurveFile.h"

namespace {

// The parsed command line. Once ParseCreateArgs has removed the output path from its front, paths
// holds only the input pictures.
struct CreateOptions {
    std::vector<float> evs;  // empty: auto
    // Each choice is 0, 1 or 2 as BenchParseChoice accepts them; 2 selects a custom curve sampled
    // by SampleCustomCurves.
    int weighting = 0;
    int response = 0;
    bool align = false;
    bool rotation = false;
    std::string weightingCurve;  // curve files for the custom choices
    std::string responseCurve;
    std::string output;
    std::vector<std::string> paths;
};

// One source's EV, with a label of where it came from ("given", "exif", "raw" or "guessed"); the
// label is printed in the source lines.
struct SourceEv {
    GuessEvEntry entry;
    const char* how = "unset";
};

// Workflow host without windows: progress goes to a NullProgressHost and help requests are
// ignored.
class ConsoleWorkflowHost : public ICreateWorkflowHost {
public:
    IProgressHost& OpenProgressWindow(const std::string&) override { return m_progress; }
    void CloseProgressWindow() override {}
    void ShowHelpPage(const std::string&) override {}

private:
    NullProgressHost m_progress;
};

bool ParseCreateArgs(const BenchArgs& args, CreateOptions& options, std::string& why)
{
    // Options may appear anywhere. A value option at the end with no value after it falls through
    // and is taken as a path.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--weighting" && hasValue) {
            if (!BenchParseChoice(args[++i], options.weighting))
                return why = "--weighting takes 0, 1 or 2", false;
        } else if (arg == "--response" && hasValue) {
            if (!BenchParseChoice(args[++i], options.response))
                return why = "--response takes 0, 1 or 2", false;
        } else if (arg == "--ev" && hasValue) {
            const std::string value = args[++i];
            options.evs.clear();
            // "auto" leaves evs empty, so EVs come from metadata. A later --ev replaces an earlier
            // one.
            if (value != "auto" && !BenchParseNumbers(value, options.evs))
                return why = "--ev takes auto or a comma-separated list of numbers", false;
        } else if (arg == "--weighting-curve" && hasValue) {
            options.weightingCurve = args[++i];
        } else if (arg == "--response-curve" && hasValue) {
            options.responseCurve = args[++i];
        } else if (arg == "--align") {
            options.align = true;
        } else if (arg == "--rotation") {
            options.rotation = true;
        } else {
            options.paths.push_back(arg);
        }
    }
    // The first non-option argument is the output, so one output and at least one input are
    // needed.
    if (options.paths.size() < 2)
        return why = "expected OUT.hdr and at least one picture", false;
    options.output = options.paths.front();
    options.paths.erase(options.paths.begin());
    if (!options.evs.empty() && options.evs.size() != options.paths.size())
        return why = "--ev needs one value per picture", false;
    // Every given EV is checked before any file is read.
    for (float ev : options.evs)
        if (!IsUsableEv(ev))
            return why = "EVs lie within -20..20", false;
    return true;
}

// As the create dialog's Guess EV after its RAW question: RAW files are measured on their
// thumbnail at the selected-image preview's size (decoded whole when they have none), other
// files on the whole picture.
int MeasureForGuess(const std::string& path)
{
    // Files that are not RAW are measured on the whole picture.
    if (!CBitmapImage::IsRawExtension(path))
        return MeasureQuick(path, nullptr);
    CBitmapImage thumbnail;
    CThumbnailLoader loader;
    if (loader.Load(path, kSelectedPreviewWidth, kSelectedPreviewHeight, thumbnail) == CThumbnailLoader::THUMB_PICTURE)
        return MeasureQuick(path, &thumbnail);
    return MeasureThorough(path, kSelectedPreviewWidth, kSelectedPreviewHeight, thumbnail);
}

// Measures every source, including those with known EVs, because GuessEvs receives the whole set.
// A negative measurement is clamped to 0.
void GuessMissingEvs(const std::vector<std::string>& paths, std::vector<SourceEv>& evs)
{
    std::vector<GuessEvEntry> entries;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        GuessEvEntry entry = evs[i].entry;
        entry.brightness = std::max(0, MeasureForGuess(paths[i]));
        entries.push_back(entry);
    }
    GuessEvs(entries);
    // Each label comes from evSet as it was before guessing, so only previously unset sources
    // become "guessed". Every entry still takes GuessEvs's result.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!evs[i].entry.evSet)
            evs[i].how = "guessed";
        evs[i].entry = entries[i];
    }
}

std::vector<SourceEv> ChooseEvs(const CreateOptions& options)
{
    // Each entry starts with the default GuessEvEntry and the label "unset".
    std::vector<SourceEv> evs(options.paths.size());
    int unset = 0;
    for (std::size_t i = 0; i < evs.size(); ++i) {
        if (!options.evs.empty()) {
            // Given EVs override metadata for every source, with evSet true.
            evs[i] = {{options.evs[i], true, 0}, "given"};
            continue;
        }
        const std::string ext = LowerExtension(options.paths[i]);
        // A metadata EV is labelled "exif" for .jpg or .jpeg and "raw" for any other extension.
        if (const auto ev = ReadExposureFromMetadata(options.paths[i]))
            evs[i] = {{*ev, true, 0}, ext == "jpg" || ext == "jpeg" ? "exif" : "raw"};
        else
            ++unset;
    }
    // The guess runs only when two or more EVs are missing, and then it revises all of them. With
    // three files and one lacking metadata, unset is 1, so that source keeps the default entry's
    // EV.
    if (unset > 1)
        GuessMissingEvs(options.paths, evs);
    return evs;
}

// The custom curves HDR Options would sample: the defaults, or the given files read through
// the dialog's validated reader.
struct CustomCurves {
    // The defaults stay unless ReadCustomCurves replaces them from a file.
    std::vector<CurvePoint> weighting = DefaultWeightingCurve();
    std::vector<CurvePoint> response = DefaultResponseCurve();
};

// The empty string, or the curve file that failed.
std::string ReadCustomCurves(const CreateOptions& options, CustomCurves& curves)
{
    // The weighting file is read first, so when both files are bad only its path is reported. An
    // empty result means every requested file was read.
    if (!options.weightingCurve.empty() && !ReadCurveFile(options.weightingCurve, curves.weighting))
        return options.weightingCurve;
    if (!options.responseCurve.empty() && !ReadCurveFile(options.responseCurve, curves.response))
        return options.responseCurve;
    return std::string();
}

// A custom choice's table as the HDR Options dialog's OK fills it: 65,536 levels with any 16-bit source.
void SampleCustomCurves(const CustomCurves& curves, AlignStepContext& context)
{
    // Null records are skipped in the 16-bit test.
    const bool sixteenBit = std::any_of(context.sources.begin(), context.sources.end(),
                                        [](const auto& record) { return record && record->is16Bit; });
    // Only choice 2 gets a table; choices 0 and 1 leave the context's tables as they were.
    if (context.weighting == 2)
        SampleMergeCurve(curves.weighting, context.weightingTable, sixteenBit);
    if (context.response == 2)
        SampleMergeCurve(curves.response, context.responseTable, sixteenBit);
}

// The Align Files dialog's OK without changes: the initial alignment of every pair, then apply.
bool AlignAsDialogOk(AlignStepContext& context, bool rotation, double& alignSeconds)
{
    // Built with no output path, so any save dialog gets an empty answer.
    ConsoleAlignHost host;
    CAlignEngine engine(host);
    if (!engine.SetSources(&context.sources))
        return false;
    engine.SetViewSize(kAlignViewWidth, kAlignViewHeight);
    // Rotation must be set before the search runs.
    engine.m_bRotation = rotation;
    const double start = BenchSeconds();
    // This single OnTimer(1) call is what gets timed as the initial alignment; loading and
    // ApplyAll fall outside it.
    engine.OnTimer(1);
    alignSeconds = BenchSeconds() - start;
    // The reference is printed first, then every other source's offset and angle. Both are
    // numbered from 1 to match the source lines.
    for (std::size_t i = 0; i < context.sources.size(); ++i) {
        const SourceExposure& record = *context.sources[i];
        if (&record == engine.m_pReference)
            std::printf("reference %zu\n", i + 1);
    }
    for (std::size_t i = 0; i < context.sources.size(); ++i) {
        const SourceExposure& record = *context.sources[i];
        if (&record != engine.m_pReference)
            std::printf("aligned %zu %d %d %.2f\n", i + 1, record.offsetX, record.offsetY, double(record.angle));
    }
    // ApplyAll's result becomes the align step's result returned to the workflow.
    return engine.ApplyAll();
}

int RunCreate(const BenchArgs& args)
{
    CreateOptions options;
    std::string why;
    if (!ParseCreateArgs(args, options, why))
        return BenchFail("create", why);

    CustomCurves curves;
    const std::string badCurve = ReadCustomCurves(options, curves);
    if (!badCurve.empty())
        return BenchFail(badCurve, "not a valid curve file");

    std::string message;
    // Message boxes raised from here on are captured into message and answered with IDNO. Load and
    // merge failures reach the error lines below only through this text.
    BenchKeepLastMessage(message, IDNO);
    const std::vector<SourceEv> evs = ChooseEvs(options);
    CreateRequest request;
    request.paths = options.paths;
    // request.evs follows options.paths one to one, because ChooseEvs sized evs to the paths.
    for (const SourceEv& ev : evs)
        request.evs.push_back(float(ev.entry.ev));
    request.align = options.align;
    request.weighting = options.weighting;
    request.response = options.response;

    ConsoleWorkflowHost host;
    CCreateWorkflow workflow(host);
    // Indexes evs by position, so sources must come back in the same order as the request's paths.
    workflow.m_onLoaded = [&evs](const SourceExposureList& sources) {
        for (std::size_t i = 0; i < sources.size(); ++i)
            std::printf("source %zu %+.2f %s %dx%d %d\n", i + 1, evs[i].entry.ev, evs[i].how, sources[i]->width,
                        sources[i]->height, sources[i]->is16Bit ? 16 : 8);
    };
    double alignSeconds = -1.0;
    // alignSeconds stays -1 unless the align step runs, and then no timing line is printed.
    workflow.m_alignStep = [&options, &curves, &alignSeconds](AlignStepContext& context) {
        SampleCustomCurves(curves, context);
        return AlignAsDialogOk(context, options.rotation, alignSeconds);
    };
    CHdrImage image;
    const CreateResult result = workflow.Run(request, image);
    // For example, "Cannot read file!\nA.jpg\nbad header" gives file "A.jpg" and said "Cannot read
    // file!: bad header". A message with no newline gives an empty file and the whole text as
    // said.
    if (result.outcome == CreateOutcome::LoadFailed) {
        // "Cannot read file!", the file, and why on a third line.
        const auto newline = message.find('\n');
        std::string file = newline == std::string::npos ? std::string() : message.substr(newline + 1);
        std::string said = message.substr(0, newline);
        if (const auto why = file.find('\n'); why != std::string::npos) {
            said += ": " + file.substr(why + 1);
            file.resize(why);
        }
        return BenchFail(file, said);
    }
    // Any outcome other than a merge reports the captured message, or "nothing merged" when no box
    // was shown.
    if (result.outcome != CreateOutcome::Merged)
        return BenchFail("create", message.empty() ? "nothing merged" : message);
    std::printf("merged %dx%d weighting %d response %d route %s\n", image.GetWidth(), image.GetHeight(),
                result.weighting, result.response, result.route == CreateRoute::Align ? "align" : "direct");
    // Always written as Radiance, whatever OUT's extension is.
    if (image.WriteRadiance(options.output) != 0)
        return BenchFail(options.output, message.empty() ? BenchWriteReason() : message);
    // The timing goes to stderr, so stdout holds only the result lines.
    if (alignSeconds >= 0.0)
        std::fprintf(stderr, "initial alignment %.3f s\n", alignSeconds);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(create,
                      "[--ev auto|E1,E2,...] [--weighting 0|1|2] [--response 0|1|2] [--weighting-curve FILE] "
                      "[--response-curve FILE] [--align [--rotation]] OUT.hdr IN1 [IN2 ...]",
                      "the Create New HDRI workflow without windows: EVs, optional alignment, merge", RunCreate);
