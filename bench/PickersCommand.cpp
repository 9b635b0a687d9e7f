// pickers IN OUTDIR [tonemap options]: the dialog's Quick render of IN, then every thumbnail of
// the filter and Kelvin pickers from it, as OUTDIR/filter-NN.png and OUTDIR/kelvin-NN.png, with
// one line per item naming the caption its pick gives the button.

#include <cstdio>
#include <string>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "bench/TonemapRequest.h"
#include "image/BitmapImage.h"
#include "platform/base/MessageBox.h"
#include "tonemap/engine/finishing/PickerItems.h"

namespace {

std::string ItemPath(const std::string& folder, const char* kind, int index)
{
    // Builds "/kind-NN.png" with the index padded to two digits: folder "out", kind "filter" and
    // index 3 give "out/filter-03.png".
    char name[32];
    std::snprintf(name, sizeof name, "/%s-%02d.png", kind, index);
    return folder + name;
}

int RunPickers(const BenchArgs& args)
{
    TonemapRequest request;
    std::string error;
    if (!ParseRequest(args, request, error))
        return BenchFail("pickers", error == "expected IN OUT" ? "expected IN OUTDIR" : error);
    // The render type is forced to Quick whatever the tonemap options asked for.
    request.type = RENDER_QUICK;
    std::string message;
    BenchKeepLastMessage(message, IDOK);
    CToneMapEngine engine;
    CHdrImage source;
    if (!LoadRequestSource(request, engine, source, message, error))
        return BenchFail(request.in, error);
    // The render time covers engine setup, the match set-up and the Quick render itself.
    const BenchTimer renderTimer;
    SetUpEngine(request, engine);
    if (!SetUpMatch(request, engine, error))
        return BenchFail(request.matchProfile, error);
    if (!engine.RunToneMapping(RENDER_QUICK))
        return BenchFail("pickers", message.empty() ? "the method rendered nothing" : message);
    const double renderMs = renderTimer.Milliseconds();

    const BenchTimer thumbnailsTimer;
    CBitmapImage reference, work;
    // The reference and work bitmaps are filled from the finished render; every thumbnail below is
    // drawn into work from reference.
    if (!engine.MakePickerReference(reference, work))
        return BenchFail("pickers", "the render left no picture");
    const double referenceMs = thumbnailsTimer.Milliseconds();
    double thumbMs = 0;
    // The first pass does every filter item and the second every Kelvin item. work is saved right
    // after each item is drawn, because the next item overwrites it.
    for (int kelvin = 0; kelvin < 2; ++kelvin) {
        const int count = kelvin ? kKelvinPickerItems : kFilterPickerItems;
        for (int i = 0; i < count; ++i) {
            const BenchTimer itemTimer;
            if (kelvin)
                engine.RenderKelvinThumbnail(reference, work, i);
            else
                engine.RenderFilterThumbnail(reference, work, i);
            // thumbMs adds up only the drawing time; the final total from thumbnailsTimer also
            // counts the reference, the file writes and the printing.
            thumbMs += itemTimer.Milliseconds();
            const std::string path = ItemPath(request.out, kelvin ? "kelvin" : "filter", i);
            if (const int code = work.Save(path, IMAGE_PNG))
                return BenchFail(path, "cannot write the thumbnail: " + BenchKitReason(code));
            // The item lines go to standard output and the timing line to standard error, so the
            // captions can be captured apart from the timings.
            std::printf("%s %02d %s\n", kelvin ? "kelvin" : "filter", i,
                        (kelvin ? KelvinCaptionText(i) : FilterCaptionText(i)).c_str());
        }
    }
    std::fprintf(stderr, "render %.0f ms, reference %.1f ms, thumbnails %.1f ms, with writing %.0f ms\n", renderMs,
                 referenceMs, thumbMs, thumbnailsTimer.Milliseconds());
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(pickers, "IN OUTDIR [tonemap options]",
                      "the Quick render of IN and every filter and Kelvin picker thumbnail from it", RunPickers);
