// tonemap IN OUT [options]: tone-maps an HDR image with the engine and writes the result by
// OUT's extension (8-bit formats of CBitmapImage; with --16 a 16-bit ".tiff"). Renders the
// method's default parameter block unless rows are given; type 3 (final) by default.
// Types 0 to 2 build the working copies for the dialog's preview area and write the
// preview image (what the dialog would show). With --pseudo IN is an ordinary photograph:
// a 16-bit TIFF or camera RAW file at 16 bits, any other picture at 8 bits.

#include <cstdio>
#include <string>

#include "bench/BenchCommand.h"
#include "bench/BenchPictures.h"
#include "bench/TonemapRequest.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"
#include "tonemap/engine/Tiff16Writer.h"
#include "tonemap/engine/ToneMapEngine.h"

namespace {

int RunTonemap(const BenchArgs& args)
{
    TonemapRequest request;
    std::string error;
    if (!ParseRequest(args, request, error))
        return BenchFail("tonemap", error);
    if (request.want16 && BenchExtension(request.out) != "tiff")
        return BenchFail(request.out, "--16 writes a 16-bit \".tiff\" file");
    // Other render types keep their 16-bit result at the size they rendered, not the source's.
    if (request.want16 && request.type != RENDER_FINAL && request.type != RENDER_FULL)
        return BenchFail("tonemap", "--16 needs --type 1 or 3");
    if (request.pseudo && request.method != METHOD_EYE_CATCHING && request.method != METHOD_ULTRA_CONTRAST)
        return BenchFail("tonemap", "--pseudo has methods 0 and 1 only");
    std::string message;
    BenchKeepLastMessage(message, IDOK);

    const BenchTimer readTimer;
    CToneMapEngine engine;
    if (!request.lightMask.empty()) {
        std::string why;
        if (!SetUpLightMask(request, engine, why))
            return BenchFail(request.lightMask, why);
    }
    CHdrImage source;
    if (std::string why; !LoadRequestSource(request, engine, source, message, why))
        return BenchFail(request.in, why);
    const double readMs = readTimer.Milliseconds();

    const BenchTimer renderTimer;
    SetUpEngine(request, engine);
    std::string matchWhy;
    if (!SetUpMatch(request, engine, matchWhy))
        return BenchFail(request.matchProfile, matchWhy);
    if (!engine.RunToneMapping(request.type))
        return BenchFail("tonemap", message.empty() ? "the method rendered nothing" : message);
    const double renderMs = renderTimer.Milliseconds();

    const BenchTimer writeTimer;
    if (request.want16) {
        const int width = request.pseudo ? engine.m_nPseudoWidth : source.GetWidth();
        const int height = request.pseudo ? engine.m_nPseudoHeight : source.GetHeight();
        if (!engine.m_pResult16 || !engine.WriteTiff16(request.out, engine.m_pResult16.get(), width, height))
            return BenchFail(request.out, BenchWriteReason());
    } else {
        CBitmapImage& picture = request.type == RENDER_FINAL ? engine.m_result : engine.m_previewImage;
        picture.m_nJpegQuality = 92;  // as Process saves
        picture.m_bFullChroma = true;
        if (const int code = picture.Save(request.out))
            return BenchFail(request.out, "cannot write the picture: " + BenchKitReason(code));
    }
    const double writeMs = writeTimer.Milliseconds();
    std::fprintf(stderr, "read %.0f ms, render %.0f ms, write %.0f ms\n", readMs, renderMs, writeMs);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(tonemap,
                      "IN OUT [--method N] [--type 0|1|2|3] [--s1 V .. --s6 V] [--gamma POS] [--filter N] "
                      "[--kelvin N] [--clarity] [--dehaze] [--denoise AMOUNT] [--16] [--pseudo] [--match FILE.cmf] "
                      "[--match-strength POS] [--light-mask CURVE [--mask-channel N] [--mask-blur B]]",
                      "tone-map an HDR image (--pseudo: an ordinary photograph) with the engine and write the result "
                      "by OUT's extension", RunTonemap);
