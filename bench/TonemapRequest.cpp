/*
 * Turns the tonemap command line into a TonemapRequest and then into engine state. ParseRequest
 * handles the bare flags, the table of value options and the two positional paths.
 * LoadRequestSource fills the engine's source: it points the engine at the caller's HDR image, or
 * copies an ordinary photograph in as a pseudo source. SetUpEngine copies the settings, and
 * SetUpMatch and SetUpLightMask attach the optional color-match reference and light-mask curve.
 * The tonemap command calls SetUpLightMask, then LoadRequestSource, SetUpEngine and SetUpMatch.
 */
#include "bench/TonemapRequest.h"

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "bench/BenchSources.h"
#include "bench/BenchTiff16.h"
#include "platform/archive/CurveFile.h"
#include "tonemap/engine/finishing/ColorMatchProfile.h"
#include "tonemap/engine/kernels/LightMaskCurve.h"

// Each handler parses its value; false when it is not a finite number of the right kind.
using OptionHandler = std::function<bool(TonemapRequest&, const std::string&)>;

// Options that take a value; later work adds its own rows here.
namespace {
// Built once, by an immediately invoked lambda on the first call; every later call returns the
// same map.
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
        // Stores the path, but an empty value fails parsing.
        o["--light-mask"] = [](TonemapRequest& r, const std::string& v) {
            r.lightMask = v;
            return !v.empty();
        };
        o["--mask-channel"] = [](TonemapRequest& r, const std::string& v) { return BenchParseInt(v, r.maskChannel); };
        o["--mask-blur"] = [](TonemapRequest& r, const std::string& v) { return BenchParseNumber(v, r.maskBlur); };
        // Accepts any text. An empty path leaves color matching off, because SetUpMatch returns
        // early on it.
        o["--match"] = [](TonemapRequest& r, const std::string& v) {
            r.matchProfile = v;
            return true;
        };
        o["--match-strength"] = [](TonemapRequest& r, const std::string& v) { return BenchParseInt(v, r.matchStrengthPos); };
        // i is captured by value, so each lambda fills its own slot. "--s3 2.5" sets rows[2] to
        // 2.5, and rowGiven[2] records whether the parse succeeded, which is also the return
        // value.
        for (int i = 0; i < 6; ++i)
            o["--s" + std::to_string(i + 1)] = [i](TonemapRequest& r, const std::string& v) {
                return r.rowGiven[i] = BenchParseNumber(v, r.rows[i]);
            };
        return o;
    }();
    return options;
}

}  // namespace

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
            // Only "--" marks an option, so an argument such as "-x" is taken as a path.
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
        // The value is consumed even when it looks like an option. A repeated option overwrites
        // the earlier value.
        if (!option->second(request, args[++i])) {
            error = "bad value for " + arg + ": " + args[i];
            return false;
        }
    }
    // Checked after the loop, so the range holds whatever the option order and also covers the
    // default.
    if (request.matchStrengthPos < 0 || request.matchStrengthPos > 255) {
        error = "--match-strength takes 0..255";
        return false;
    }
    if (positional.size() != 2) {
        error = "expected IN OUT";
        return false;
    }
    request.in = positional[0];
    request.out = positional[1];
    return true;
}

// Returns the reader's code, or -1 for an unknown extension. Callers treat any nonzero value as
// failure.
int ReadHdr(const std::string& path, CHdrImage& image)
{
    const std::string ext = BenchExtension(path);
    if (ext == "hdr" || ext == "hdri")
        return image.ReadRadiance(path);
    if (ext == "krv")
        return image.ReadKrv(path);
    return -1;
}

// A .tif or .tiff is tried as 16-bit first. Failed stops, and Read hands the pixels to the engine.
// Any other outcome falls through to the general loader. why is set before each SetPseudoSource
// call, so a false return reports memory.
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

// said holds text collected from messages, and it wins over the generic failure text.
bool LoadRequestSource(const TonemapRequest& request, CToneMapEngine& engine, CHdrImage& source,
                       const std::string& said, std::string& why)
{
    if (request.pseudo)
        return LoadPseudoSource(request.in, engine, why);
    if (ReadHdr(request.in, source) != 0) {
        why = said.empty() ? "not a readable HDR image (.hdr, .hdri, .krv)" : said;
        return false;
    }
    // The engine keeps only a pointer, so source must outlive rendering.
    engine.m_pSourceHdr = &source;
    return true;
}

// Order matters: working copies for non-final types, then the method's defaults and slider values.
// Explicit rows are written last, so that defaults cannot overwrite them.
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
    // gammaPos is in hundredths, e.g. 220 gives a gamma of 2.2.
    engine.m_dGamma = request.gammaPos / 100.0;
    engine.m_nFilter = request.filter;
    engine.m_nKelvinIndex = request.kelvin;
    engine.m_bWant16Bit = request.want16 ? 1 : 0;
    engine.m_bClarity = request.clarity ? 1 : 0;
    engine.m_bDehaze = request.dehaze ? 1 : 0;
    // Any positive amount turns noise reduction on; 0 or less turns it off.
    engine.m_bNoiseReduction = request.denoise > 0.0 ? 1 : 0;
    engine.m_dNoiseAmount = request.denoise;
}

bool SetUpMatch(const TonemapRequest& request, CToneMapEngine& engine, std::string& why)
{
    if (request.matchProfile.empty())
        return true;
    ColorMatchReference reference;
    if (!ReadColorMatchProfileFile(request.matchProfile, reference, why))
        return false;
    engine.m_matchThumb.TakePixels(reference.thumb);
    // Copies the whole reference cdf by its byte size.
    std::memcpy(engine.m_colorMatch.m_matchCdf, reference.cdf, sizeof reference.cdf);
    engine.m_matchProfile = request.matchProfile;
    engine.m_bMatchReference = true;
    engine.m_bColorMatch = 1;
    engine.m_nMatchStrengthPos = request.matchStrengthPos;
    return true;
}

bool SetUpLightMask(const TonemapRequest& request, CToneMapEngine& engine, std::string& why)
{
    // The negated test also rejects a NaN blur, since NaN fails both comparisons.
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
    curve.Points() = points;
    // Points are sorted before the table and slots are built from them. The table has
    // kLightMaskTableSize + 1 entries.
    curve.SortPoints();
    engine.m_pLightMaskLut = std::make_unique<float[]>(kLightMaskTableSize + 1);
    SampleLightMaskTable(curve.GetPoints(), engine.m_pLightMaskLut.get());
    PackLightMaskSlots(curve.GetPoints(), engine.m_fLightMaskX, engine.m_fLightMaskY);
    engine.m_bLightMask = 1;
    engine.m_nLightMaskChannel = request.maskChannel;
    engine.m_fLightMaskBlur = float(request.maskBlur);
    return true;
}
