#pragma once
// The Create New HDRI run after the create dialog closed with OK: load every source under a
// progress window, take the route (pseudo-HDR picture, alignment then merge, or merge at once),
// merge into the caller's image and measure its histogram. The records live only inside Run,
// so every exit frees each of them exactly once. The document and halvora-bench both run it.

#include <functional>
#include <string>
#include <vector>

#include "image/SourceExposure.h"
#include "platform/base/ProgressHost.h"

class CHdrImage;

enum class CreateRoute { PseudoHdr, Align, Direct };

// One picture with the single-image flag: pseudo-HDR; two or more with Align: align; else direct.
CreateRoute ChooseCreateRoute(std::size_t count, bool singleImage, bool align);
// The stored weighting choice on the direct route, where no custom curve exists: 2 merges as 0.
int DirectWeighting(int storedWeighting);
// Every source 16-bit linear (RAW or Radiance) with the normal camera curve chosen: the linear
// response, since the camera curve bands linear data. Any other list keeps its choice.
int EffectiveResponse(const SourceExposureList& sources, int response);
// The save-name source of the pseudo-HDR route: the photograph's path with "_fhdr" before its
// extension, so that a save name (this name without its extension) keeps every dot of the
// photograph's name. A file name without '.' stays as it is.
std::string PseudoHdrSavePath(const std::string& path);

// Windows the run opens: one progress window at a time, and the help pane.
class ICreateWorkflowHost {
public:
    virtual ~ICreateWorkflowHost() = default;
    // A progress window without a parent; the run reports through the returned host until it
    // closes the window again.
    virtual IProgressHost& OpenProgressWindow(const std::string& title) = 0;
    virtual void CloseProgressWindow() = 0;
    virtual void ShowHelpPage(const std::string& page) = 0;
};

struct CreateRequest {
    std::vector<std::string> paths;
    std::vector<float> evs;
    bool align = false;
    bool singleImage = false;
    int weighting = 0;  // "Settings"/"Sharper"
    int response = 0;   // "Settings"/"Response"
};

// What the alignment step sees and may change: it fills the tables when it picks custom curves.
struct AlignStepContext {
    SourceExposureList& sources;
    int weighting = 0;
    int response = 0;
    std::vector<float> weightingTable;
    std::vector<float> responseTable;
};

enum class CreateOutcome { LoadFailed, LoadCancelled, PseudoHdr, AlignCancelled, Merged, MergeStopped };

struct CreateResult {
    CreateOutcome outcome = CreateOutcome::LoadFailed;
    CreateRoute route = CreateRoute::Direct;
    int weighting = 0;  // what the merge used
    int response = 0;
};

class CCreateWorkflow {
public:
    // The two 65,538-float tables the alignment step may fill.
    static constexpr std::size_t kCurveTableSize = 65538;

    explicit CCreateWorkflow(ICreateWorkflowHost& host) : m_host(host) {}

    // False cancels the merge. Without one the align route merges at once.
    std::function<bool(AlignStepContext&)> m_alignStep;
    // Shows the single picture in the Tone Mapping dialog; its pixels stay the record's.
    std::function<void(SourceExposure& record, const std::string& savePath)> m_pseudoHdrStep;
    // Called once every source is loaded, before the route runs.
    std::function<void(const SourceExposureList&)> m_onLoaded;
    // Makes the merged picture's display while "Mapping for Display" is still up, so that the
    // view never waits empty once the progress window has gone.
    std::function<void()> m_mapForDisplay;

    CreateResult Run(const CreateRequest& request, CHdrImage& out);

private:
    // Merged stands for "every source loaded".
    CreateOutcome LoadSources(const CreateRequest& request, SourceExposureList& sources);
    // Merges, then frees the sources.
    void Merge(SourceExposureList& sources, CHdrImage& out, int weighting, const std::vector<float>* weightingTable,
               int response, const std::vector<float>* responseTable, CreateResult& result);
    static void ReleaseSources(SourceExposureList& sources);
    // The histogram and the display range the picture's display is mapped over.
    static void MeasureForDisplay(CHdrImage& image);

    ICreateWorkflowHost& m_host;
};
