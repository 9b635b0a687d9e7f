/*
 * Builds an HDR image from a list of exposure files. Run loads the files into a source list that
 * exists only inside Run, then ChooseCreateRoute picks one of three routes: pseudo-HDR hands the
 * single record to its callback; align lets the align callback change the weighting, the response
 * and two curve tables before merging; direct merges at once with the stored choices. Merge runs
 * the image's merge under a progress window, frees the sources, measures the histogram and calls
 * the display callback while the window is still open. Each callback is optional and is checked
 * before it is called.
 */
#include "create/core/CreateWorkflow.h"

#include <algorithm>

#include "create/core/SourceLoader.h"
#include "image/HdrImage.h"
#include "platform/base/BandedRelease.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressPulse.h"

// Pseudo-HDR needs both the flag and at most one source, and align needs at least two. For
// example, count 3 with singleImage true and align false goes Direct, and count 1 with align true
// also goes Direct.
CreateRoute ChooseCreateRoute(std::size_t count, bool singleImage, bool align)
{
    if (count <= 1 && singleImage)
        return CreateRoute::PseudoHdr;
    if (align && count >= 2)
        return CreateRoute::Align;
    return CreateRoute::Direct;
}

// Only the stored value 2 changes, becoming 0; for example, 1 stays 1.
int DirectWeighting(int storedWeighting) { return storedWeighting == 2 ? 0 : storedWeighting; }

int EffectiveResponse(const SourceExposureList& sources, int response)
{
    // A nonzero choice, or an empty list, comes back unchanged, so only the normal camera choice 0
    // can turn into the linear response 1.
    if (response != 0 || sources.empty())
        return response;
    // A null record counts as not linear, so one null entry keeps the response at 0.
    const bool allLinear =
        std::all_of(sources.begin(), sources.end(), [](const auto& record) { return record && record->is16Bit; });
    return allLinear ? 1 : 0;
}

std::string PseudoHdrSavePath(const std::string& path)
{
    // With no '/', find_last_of returns npos, and npos + 1 wraps to 0 in size_t, so a bare file
    // name starts at 0.
    const std::size_t nameStart = path.find_last_of('/') + 1;
    const std::size_t dot = path.find_last_of('.');
    // A dot inside a directory name doesn't count: "a.b/photo" has its dot at 1, before nameStart
    // 4, and is returned as it is. "dir/img.2.jpg" becomes "dir/img.2_fhdr.jpg".
    if (dot == std::string::npos || dot < nameStart)
        return path;
    return path.substr(0, dot) + "_fhdr" + path.substr(dot);
}

CreateOutcome CCreateWorkflow::LoadSources(const CreateRequest& request, SourceExposureList& sources)
{
    IProgressHost& progress = m_host.OpenProgressWindow("Loading LDR files");
    // The range is one step per path; the loader advances the bar through the progress host passed
    // to it.
    progress.SetRange(0, int(request.paths.size()));
    const SourceLoadResult loaded = LoadSourceExposures(request.paths, request.evs, &progress, sources);
    // The progress window is closed before any message box below appears.
    m_host.CloseProgressWindow();
    if (loaded.status == SourceLoadStatus::Failed) {
        // The loader's error text gets its own line, and only when it is not empty.
        AfxMessageBox("Cannot read file!\n" + loaded.failedPath + (loaded.error.empty() ? "" : "\n" + loaded.error), MB_OK);
        m_host.ShowHelpPage("index.htm");
    }
    if (loaded.status == SourceLoadStatus::Loaded)
        return CreateOutcome::Merged;
    // Any status other than Loaded or Failed counts as a cancel.
    return loaded.status == SourceLoadStatus::Failed ? CreateOutcome::LoadFailed : CreateOutcome::LoadCancelled;
}

void CCreateWorkflow::MeasureForDisplay(CHdrImage& image)
{
    image.ComputeHistogram(255, image.DisplayHistogramStep());
}

// The sources are done with once merged: their memory goes back before the display takes its
// own, in bands, as a big bracket's takes a while to hand back.
void CCreateWorkflow::ReleaseSources(SourceExposureList& sources)
{
    // Null entries are skipped. For each record, the 8-bit pixels, the 16-bit pixels and the mask
    // are released in bands, and then the list itself is emptied.
    for (const auto& record : sources) {
        if (!record)
            continue;
        ReleaseInBands(record->pixels8);
        ReleaseInBands(record->pixels16);
        ReleaseInBands(record->mask);
    }
    sources.clear();
}

void CCreateWorkflow::Merge(SourceExposureList& sources, CHdrImage& out, int weighting,
                            const std::vector<float>* weightingTable, int response,
                            const std::vector<float>* responseTable, CreateResult& result)
{
    result.weighting = weighting;
    // result keeps the weighting as passed, but the response as actually used, which can be 1
    // where 0 was asked for.
    result.response = EffectiveResponse(sources, response);
    IProgressHost& progress = m_host.OpenProgressWindow("Creating HDR Image");
    progress.SetStatus("Calculating, please wait");
    progress.SetRange(0, 100);
    {
        // The wait cursor and the pulse end at the closing brace, before the window closes.
        CWaitCursorScope wait(progress);
        // A big merge takes a while at every step, its display too: their bands pulse through
        // the progress window.
        const CProgressPulseScope pulse(progress);
        const int merged =
            out.MergeExposures(&sources, &progress, weighting, weightingTable, result.response, responseTable);
        // A nonzero return from MergeExposures counts as merged. Either way the sources are freed
        // and the display is mapped.
        result.outcome = merged ? CreateOutcome::Merged : CreateOutcome::MergeStopped;
        // The sources are freed before the histogram and the display mapping take their own
        // memory.
        ReleaseSources(sources);
        progress.SetPos(100);
        progress.SetStatus("Mapping for Display. It may take some time.");
        // The display range comes from the histogram: measured from this picture, not the last.
        MeasureForDisplay(out);
        if (m_mapForDisplay)
            m_mapForDisplay();
    }
    m_host.CloseProgressWindow();
}

CreateResult CCreateWorkflow::Run(const CreateRequest& request, CHdrImage& out)
{
    CreateResult result;
    SourceExposureList sources;
    // Any load outcome other than "every source loaded" returns at once. The route then keeps its
    // default Direct, and out is not touched.
    if (const CreateOutcome loaded = LoadSources(request, sources); loaded != CreateOutcome::Merged) {
        result.outcome = loaded;
        return result;
    }
    if (m_onLoaded)
        m_onLoaded(sources);

    result.route = ChooseCreateRoute(sources.size(), request.singleImage, request.align);
    switch (result.route) {
    case CreateRoute::PseudoHdr:
        m_host.ShowHelpPage("tonemap2.htm");
        if (m_pseudoHdrStep)
            m_pseudoHdrStep(*sources.front(), PseudoHdrSavePath(sources.front()->path));
        result.outcome = CreateOutcome::PseudoHdr;
        // The help pane goes back to the index page once the pseudo-HDR step returns.
        m_host.ShowHelpPage("index.htm");
        break;
    case CreateRoute::Align: {
        // The context starts from the request's choices and two zero-filled tables. Merge then
        // uses whatever values the align step leaves in it.
        AlignStepContext context{sources, request.weighting, request.response,
                                 std::vector<float>(kCurveTableSize, 0.0f), std::vector<float>(kCurveTableSize, 0.0f)};
        m_host.ShowHelpPage("align.htm");
        // With no align step set, the merge runs with the request's values and the all-zero
        // tables.
        if (m_alignStep && !m_alignStep(context)) {
            result.outcome = CreateOutcome::AlignCancelled;
            break;
        }
        Merge(sources, out, context.weighting, &context.weightingTable, context.response, &context.responseTable,
              result);
        break;
    }
    case CreateRoute::Direct:
        // No tables are passed and the response is 0, so EffectiveResponse alone chooses between
        // the camera curve and the linear one; request.response is not read on this route.
        Merge(sources, out, DirectWeighting(request.weighting), nullptr, 0, nullptr, result);
        break;
    }
    // This empties the list on the routes that did not merge (pseudo-HDR, align cancelled); after
    // a merge it is already empty.
    sources.clear();
    // The histogram is measured again on every route that got past loading, including a stopped
    // merge.
    MeasureForDisplay(out);
    return result;
}
