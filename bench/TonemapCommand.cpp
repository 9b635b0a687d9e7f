// tonemap IN OUT [options]: tone-maps an HDR image with the engine and writes the result by
// OUT's extension (8-bit formats of CBitmapImage; with --16 a 16-bit ".tiff"). Renders the
// method's default parameter block unless rows are given; type 3 (final) by default.
// Types 0 to 2 build the working copies for the dialog's preview area and write the
// preview image (what the dialog would show). With --pseudo IN is an ordinary photograph:
// a 16-bit TIFF or camera RAW file at 16 bits, any other picture at 8 bits.

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "bench/BenchCommand.h"
#include "bench/BenchSources.h"
#include "bench/BenchTiff16.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"
#include "tonemap/engine/Tiff16Writer.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/kernels/LightMaskCurve.h"
#include "platform/archive/CurveFile.h"

namespace {

struct TonemapRequest {
    std::string in;
    std::string out;
    int method = METHOD_EYE_CATCHING;
    int type = RENDER_FINAL;
    bool rowGiven[6] = {};
    double rows[6] = {};
    int gammaPos = 100;
    int filter = 0;
    int kelvin = 0;
    bool want16 = false;
    bool clarity = false;
    bool dehaze = false;
    double denoise = 0.0;
    bool pseudo = false;
    std::string lightMask;  // curve file; empty: no mask
    int maskChannel = 0;
    double maskBlur = 0.0;
};

// Each handler parses its value; false when it is not a finite number of the right kind.
using OptionHandler = std::function<bool(TonemapRequest&, const std::string&)>;

// Options that take a value; later work adds its own rows here.
const std::map<std::string, OptionHandler>& ValueOptions()
{
    static const std::map<std::string, OptionHandler> options = [] {
        std::map<std::string, OptionHandler> o;
        o["--method"] = [](TonemapRequest& r, const std::string& v) { return BenchParseInt(v, r.method); };
        o["--type"] = [](TonemapRequest& r, const std::string& v) { return BenchParseInt(v, r.type); };
        o["--gamma"] = [](TonemapRequest& r, const std::string& v) { return BenchParseInt(v, r.gammaPos); };
        o["--filter"] = [](TonemapRequest& r, const std::string& v) { return BenchParseInt(v, r.filter); };
        o["--kelvin"] = [](TonemapRequest& r, const std::string& v) { return BenchParseInt(v, r.kelvin); };
        o["--denoise"] = [](TonemapRequest& r, const std::string& v) { return BenchParseNumber(v, r.denoise); };
        o["--light-mask"] = [](TonemapRequest& r, const std::string& v) {
            r.lightMask = v;
            return !v.empty();
        };
        o["--mask-channel"] = [](TonemapRequest& r, const std::string& v) { return BenchParseInt(v, r.maskChannel); };
        o["--mask-blur"] = [](TonemapRequest& r, const std::string& v) { return BenchParseNumber(v, r.maskBlur); };
        for (int i = 0; i < 6; ++i)
            o["--s" + std::to_string(i + 1)] = [i](TonemapRequest& r, const std::string& v) {
                return r.rowGiven[i] = BenchParseNumber(v, r.rows[i]);
            };
        return o;
    }();
    return options;
}

bool ParseRequest(const BenchArgs& args, TonemapRequest& request, std::string& error)
{
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--16" || arg == "--pseudo") {
            (arg == "--16" ? request.want16 : request.pseudo) = true;
            continue;
        }
        if (arg == "--clarity" || arg == "--dehaze") {
            (arg == "--clarity" ? request.clarity : request.dehaze) = true;
            continue;
        }
        const auto option = ValueOptions().find(arg);
        if (option == ValueOptions().end()) {
            if (arg.rfind("--", 0) == 0) {
                error = "unknown option " + arg;
                return false;
            }
            positional.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        if (!option->second(request, args[++i])) {
            error = "bad value for " + arg + ": " + args[i];
            return false;
        }
    }
    if (positional.size() != 2) {
        error = "expected IN OUT";
        return false;
    }
    request.in = positional[0];
    request.out = positional[1];
    return true;
}

int ReadHdr(const std::string& path, CHdrImage& image)
{
    const std::string ext = BenchExtension(path);
    if (ext == "hdr" || ext == "hdri")
        return image.ReadRadiance(path);
    if (ext == "krv")
        return image.ReadKrv(path);
    return -1;
}

// The photograph of a pseudo-HDR render, copied into the engine; false with the reason.
bool LoadPseudoSource(const std::string& path, CToneMapEngine& engine, std::string& why)
{
    const std::string ext = BenchExtension(path);
    if (ext == "tif" || ext == "tiff") {
        std::vector<std::uint16_t> rgb;
        int width = 0, height = 0;
        const Tiff16Read read = BenchReadTiff16(path, rgb, width, height, why);
        if (read == Tiff16Read::Failed)
            return false;
        if (read == Tiff16Read::Read) {
            why = "not enough memory";
            return engine.SetPseudoSource16(rgb.data(), width, height);
        }
    }
    const std::unique_ptr<SourceExposure> picture = LoadSourceExposure(path, 0.0f, why);
    if (!picture)
        return false;
    why = "not enough memory";
    return picture->is16Bit ? engine.SetPseudoSource16(picture->pixels16.data(), picture->width, picture->height)
                            : engine.SetPseudoSource8(picture->pixels8.data(), picture->width, picture->height);
}

void SetUpEngine(const TonemapRequest& request, CToneMapEngine& engine)
{
    engine.m_bPseudoHdr = request.pseudo ? 1 : 0;
    if (request.type != RENDER_FINAL)
        engine.PrepareWorkingCopies(request.type);
    engine.SetMethodDefaults(request.method);  // Eye Catching has defaults of its own for photographs
    engine.m_nMethod = request.method;
    engine.LoadSliderValues();
    double* rows[6] = {&engine.m_dRow1, &engine.m_dRow2, &engine.m_dRow3,
                       &engine.m_dRow4, &engine.m_dRow5, &engine.m_dRow6};
    for (int i = 0; i < 6; ++i)
        if (request.rowGiven[i])
            *rows[i] = request.rows[i];
    engine.m_nGammaPos = request.gammaPos;
    engine.m_dGamma = request.gammaPos / 100.0;
    engine.m_nFilter = request.filter;
    engine.m_nKelvinIndex = request.kelvin;
    engine.m_bWant16Bit = request.want16 ? 1 : 0;
    engine.m_bClarity = request.clarity ? 1 : 0;
    engine.m_bDehaze = request.dehaze ? 1 : 0;
    engine.m_bNoiseReduction = request.denoise > 0.0 ? 1 : 0;
    engine.m_dNoiseAmount = request.denoise;
}

// The mask table from the curve file, sampled as the Light Mask dialog's OK does, and the mask on.
bool SetUpLightMask(const TonemapRequest& request, CToneMapEngine& engine, std::string& why)
{
    if (request.maskChannel < 0 || request.maskChannel > 3 || !(request.maskBlur >= 0.0 && request.maskBlur <= 20.0)) {
        why = "--mask-channel takes 0..3 and --mask-blur 0..20";
        return false;
    }
    std::vector<CurvePoint> points;
    if (!ReadCurveFile(request.lightMask, points)) {
        why = "not a readable curve file";
        return false;
    }
    CCurveTable curve;
    curve.ClearPoints();
    for (const CurvePoint& p : points)
        curve.AddPoint(p.x, p.y);
    engine.m_pLightMaskLut = std::make_unique<float[]>(kLightMaskTableSize + 1);
    SampleLightMaskTable(curve, engine.m_pLightMaskLut.get());
    PackLightMaskSlots(curve.GetPoints(), engine.m_fLightMaskX, engine.m_fLightMaskY);
    engine.m_bLightMask = 1;
    engine.m_nLightMaskChannel = request.maskChannel;
    engine.m_fLightMaskBlur = float(request.maskBlur);
    return true;
}

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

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
    SetMessageBoxHandler([&message](const std::string& text, unsigned) {
        message = text;
        return int(IDOK);
    });

    auto start = std::chrono::steady_clock::now();
    CToneMapEngine engine;
    if (!request.lightMask.empty()) {
        std::string why;
        if (!SetUpLightMask(request, engine, why))
            return BenchFail(request.lightMask, why);
    }
    CHdrImage source;
    if (request.pseudo) {
        std::string why;
        if (!LoadPseudoSource(request.in, engine, why))
            return BenchFail(request.in, why);
    } else {
        if (ReadHdr(request.in, source) != 0)
            return BenchFail(request.in,
                             message.empty() ? "not a readable HDR image (.hdr, .hdri, .krv)" : message);
        engine.m_pSourceHdr = &source;
    }
    const double readMs = Milliseconds(start);

    start = std::chrono::steady_clock::now();
    SetUpEngine(request, engine);
    if (!engine.RunToneMapping(request.type))
        return BenchFail("tonemap", message.empty() ? "the method rendered nothing" : message);
    const double renderMs = Milliseconds(start);

    start = std::chrono::steady_clock::now();
    if (request.want16) {
        const int width = request.pseudo ? engine.m_nPseudoWidth : source.GetWidth();
        const int height = request.pseudo ? engine.m_nPseudoHeight : source.GetHeight();
        if (!engine.m_pResult16 || !engine.WriteTiff16(request.out, engine.m_pResult16.get(), width, height))
            return BenchFail(request.out, "cannot write the 16-bit TIFF");
    } else {
        CBitmapImage& picture = request.type == RENDER_FINAL ? engine.m_result : engine.m_previewImage;
        picture.m_nJpegQuality = 92;  // as Process saves
        picture.m_bFullChroma = true;
        if (const int code = picture.Save(request.out))
            return BenchFail(request.out, "cannot write the picture: " + BenchKitReason(code));
    }
    const double writeMs = Milliseconds(start);
    std::fprintf(stderr, "read %.0f ms, render %.0f ms, write %.0f ms\n", readMs, renderMs, writeMs);
    return 0;
}

}  // namespace

HALVORA_BENCH_COMMAND(tonemap,
                      "IN OUT [--method N] [--type 0|1|2|3] [--s1 V .. --s6 V] [--gamma POS] [--filter N] "
                      "[--kelvin N] [--clarity] [--dehaze] [--denoise AMOUNT] [--16] [--pseudo] "
                      "[--light-mask CURVE [--mask-channel N] [--mask-blur B]]",
                      "tone-map an HDR image (--pseudo: an ordinary photograph) with the engine and write the result "
                      "by OUT's extension", RunTonemap);
