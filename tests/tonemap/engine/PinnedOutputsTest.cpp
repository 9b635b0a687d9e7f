// Pins what the engine renders: every method, both pseudo-HDR methods, every filter and every
// finishing step, at 8 and 16 bits, for the four render types, on a small scene made here.
// Each case's output bytes are hashed and compared with PinnedOutputs.digests beside this file.
//
// A change that alters an output on purpose regenerates the digests with
//     HALVORA_UPDATE_DIGESTS=1 build/tests/tonemap/engine/halvora_tonemap_engine_tests --gtest_filter=PinnedOutputs.*
// and its commit message says which cases changed and why.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "PinnedDigestTable.h"
#include "image/Rgbe.h"
#include "platform/base/Parallel.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"

namespace {

const char* const kDigestFile = HALVORA_SOURCE_DIR "/tests/tonemap/engine/PinnedOutputs.digests";

// Odd sizes, so row splits and halvings never come out even.
constexpr int kWidth = 61;
constexpr int kHeight = 43;
// Placeholder of 25 x 40 usable pixels: Quick renders 25 x 17, 2x Fine 50 x 35.
constexpr int kPlaceholderWidth = 29;
constexpr int kPlaceholderHeight = 60;

bool InBlackPatch(int x, int y)
{
    return x >= 3 && x < 13 && y >= 30 && y < 38;
}
bool InFlatPatch(int x, int y)
{
    return x >= 20 && x < 32 && y >= 28 && y < 40;
}

// About twelve stops from the dark left to the bright window, texture and colour, a black
// patch and a flat grey one.
void MakeHdrScene(CHdrImage& image)
{
    PixelBuffer pixels = NewPixelBuffer(std::size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float base = std::exp(float(x) / kWidth * 7.0f - 5.0f) * (1.0f + float((x / 3 + y) % 5));
            const bool window = x > kWidth / 2 && y < kHeight / 3;
            float c[3] = {base * (window ? 40.0f : 1.3f), base * (window ? 38.0f : 0.9f),
                          base * (window ? 30.0f : 0.5f + float(y) / kHeight)};
            if (InBlackPatch(x, y))
                c[0] = c[1] = c[2] = 0.0f;
            else if (InFlatPatch(x, y))
                c[0] = c[1] = c[2] = 0.25f;
            RgbeEncode(c[0], c[1], c[2], &pixels[(std::size_t(y) * kWidth + x) * 4]);
        }
    image.AdoptPixels(std::move(pixels), kWidth, kHeight);
}

// The same scene as an ordinary photograph, 16-bit values (the 8-bit one keeps the top byte).
std::vector<std::uint16_t> MakePhoto16()
{
    std::vector<std::uint16_t> rgb(std::size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool window = x > kWidth / 2 && y < kHeight / 3;
            const int base = 2000 + 50000 * x / kWidth + ((x / 3 + y) % 5) * 1500;
            int c[3] = {window ? 64000 : base, window ? 59000 : base * 3 / 4, window ? 46000 : 7000 + 30000 * y / kHeight};
            if (InBlackPatch(x, y))
                c[0] = c[1] = c[2] = 0;
            else if (InFlatPatch(x, y))
                c[0] = c[1] = c[2] = 30000;
            for (int i = 0; i < 3; ++i)
                rgb[(std::size_t(y) * kWidth + x) * 3 + i] = std::uint16_t(c[i]);
        }
    return rgb;
}

void SetCurve(CCurveTable& curve, std::initializer_list<CurvePoint> points)
{
    curve.ClearPoints();
    for (const CurvePoint& p : points)
        curve.AddPoint(p.x, p.y);
    curve.BuildLut();
}

// A warm reference for colour matching.
void LoadMatchReference(CColorMatch& match)
{
    std::vector<std::uint8_t> reference(40 * 30 * 3);
    for (std::size_t i = 0; i < reference.size(); i += 3) {
        const int v = int(i / 3 % 40) * 6;
        reference[i] = std::uint8_t(std::min(255, v + 30));
        reference[i + 1] = std::uint8_t(v * 3 / 4);
        reference[i + 2] = std::uint8_t(v / 2);
    }
    ComputeBufferCdfs(reference.data(), 40, 30, match.m_matchCdf[0], match.m_matchCdf[1], match.m_matchCdf[2]);
}

using Setup = std::function<void(CToneMapEngine&)>;

const std::map<std::string, Setup>& FinishingSteps()
{
    static const std::map<std::string, Setup> steps = {
        {"clarity", [](CToneMapEngine& e) { e.m_bClarity = 1; }},
        {"dehaze", [](CToneMapEngine& e) { e.m_bDehaze = 1; }},
        {"orton", [](CToneMapEngine& e) { e.m_nFilter = 4; e.m_fOrtonSize = 0.08f; }},
        {"noise", [](CToneMapEngine& e) { e.m_bNoiseReduction = 1; e.m_dNoiseAmount = 35.0; }},
        {"kelvin", [](CToneMapEngine& e) { e.m_nKelvinIndex = 9; }},
        {"kelvin-warm", [](CToneMapEngine& e) { e.m_nKelvinIndex = 33; }},
        {"curves", [](CToneMapEngine& e) { e.m_bCurves = 1; SetCurve(e.m_curveCurves, {{0, 0.1}, {0.4, 0.6}, {1, 0.95}}); }},
        {"equalizer", [](CToneMapEngine& e) {
             e.m_bEqualizer = 1;
             e.m_nEqualizerRange = 2;
             SetCurve(e.m_curveEqualizer, {{0, 0.3}, {0.5, 0.8}, {1, 0.4}});
         }},
        {"hueshift", [](CToneMapEngine& e) { e.m_bHueShift = 1; SetCurve(e.m_curveHueShift, {{0, 0.6}, {1, 0.4}}); }},
        {"colormatch", [](CToneMapEngine& e) { e.m_bColorMatch = 1; e.m_nMatchStrengthPos = 180; LoadMatchReference(e.m_colorMatch); }},
        {"lightmask", [](CToneMapEngine& e) {
             e.m_bLightMask = 1;
             e.m_fLightMaskBlur = 3.0f;
             e.m_pLightMaskLut.reset(new float[257]);
             for (int i = 0; i < 257; ++i)
                 e.m_pLightMaskLut[i] = float(255 - i);
         }},
        {"hypervivid", [](CToneMapEngine& e) { e.m_bHyperVivid = 1; }},
        {"gamma", [](CToneMapEngine& e) { e.m_nGammaPos = 145; }},
    };
    return steps;
}

void AllFinishingSteps(CToneMapEngine& engine)
{
    for (const auto& [name, setup] : FinishingSteps())
        if (name != "orton")
            setup(engine);
    engine.m_nFilter = 6;  // a grey filter with the Orton glow
}

enum class Source { Hdr, Pseudo8, Pseudo16 };

struct PinnedCase {
    std::string name;
    Source source;
    int method;
    int type;
    bool want16;
    Setup setup;
};

const char* const kTypeNames[4] = {"quick", "full", "fine", "final"};

std::vector<PinnedCase> PinnedCases()
{
    std::vector<PinnedCase> cases;
    const auto add = [&](Source source, int method, int type, bool want16, const std::string& what, Setup setup) {
        const char* prefix = source == Source::Hdr ? "hdr" : source == Source::Pseudo8 ? "pseudo8" : "pseudo16";
        std::string name = std::string(prefix) + "/m" + std::to_string(method) + "/" + kTypeNames[type] +
                           (want16 ? "16" : "") + (what.empty() ? "" : "/" + what);
        cases.push_back({std::move(name), source, method, type, want16, std::move(setup)});
    };
    const struct {
        Source source;
        std::vector<int> methods;
    } families[] = {{Source::Hdr, {-1, 0, 1, 2, 3, 4, 5}}, {Source::Pseudo8, {0, 1}}, {Source::Pseudo16, {0, 1}}};
    for (const auto& family : families)
        for (int method : family.methods) {
            for (int type = RENDER_QUICK; type <= RENDER_FINAL; ++type)
                add(family.source, method, type, false, "", nullptr);
            add(family.source, method, RENDER_FINAL, true, "", nullptr);
            add(family.source, method, RENDER_FINAL, true, "all-steps", AllFinishingSteps);
            add(family.source, method, RENDER_QUICK, false, "all-steps", AllFinishingSteps);
        }
    for (int filter = 0; filter < kFilterCount; ++filter) {
        const Setup setFilter = [filter](CToneMapEngine& e) { e.m_nFilter = filter; };
        const std::string what = "filter" + std::to_string(filter);
        add(Source::Hdr, METHOD_EYE_CATCHING, RENDER_FINAL, true, what, setFilter);
        add(Source::Hdr, METHOD_EYE_CATCHING, RENDER_QUICK, false, what, setFilter);
        add(Source::Pseudo8, METHOD_ULTRA_CONTRAST, RENDER_FINAL, true, what, setFilter);
    }
    for (const auto& [what, setup] : FinishingSteps()) {
        add(Source::Hdr, METHOD_EYE_CATCHING, RENDER_FINAL, true, what, setup);
        add(Source::Hdr, METHOD_EYE_CATCHING, RENDER_FINAL, false, what, setup);
        add(Source::Hdr, METHOD_EYE_CATCHING, RENDER_FINE, false, what, setup);
        add(Source::Pseudo16, METHOD_EYE_CATCHING, RENDER_FINAL, true, what, setup);
    }
    return cases;
}

void AddBitmap(Fnv1a& digest, const CBitmapImage& image)
{
    digest.Add(image.GetWidth());
    digest.Add(image.GetHeight());
    if (image.GetPixels())
        digest.Add(image.GetPixels(), std::size_t(image.GetRowBytes()) * std::size_t(image.GetHeight()));
}

struct Rendered {
    std::string digest;
    std::optional<PinnedPicture> picture;  // the result a reviewer looks at on a mismatch
};

// Renders one case on a fresh engine: the result, the 16-bit result and the preview image.
Rendered Render(const PinnedCase& c, const CHdrImage& scene, const std::vector<std::uint16_t>& photo16,
                         const std::vector<std::uint8_t>& photo8)
{
    CToneMapEngine engine;
    engine.m_nPlaceholderWidth = kPlaceholderWidth;
    engine.m_nPlaceholderHeight = kPlaceholderHeight;
    engine.m_nMethod = c.method;
    engine.LoadSliderValues();
    engine.m_bWant16Bit = c.want16;
    engine.m_strPenInkPatternPath = HALVORA_SOURCE_DIR "/res/pattern1.ptt";
    CHdrImage source;
    if (c.source == Source::Hdr) {
        source.CopyFrom(scene);
        engine.m_pSourceHdr = &source;
        engine.PrepareWorkingCopies(c.type);
    } else {
        engine.m_bPseudoHdr = 1;
        const bool ok = c.source == Source::Pseudo8 ? engine.SetPseudoSource8(photo8.data(), kWidth, kHeight)
                                                    : engine.SetPseudoSource16(photo16.data(), kWidth, kHeight);
        EXPECT_TRUE(ok);
    }
    if (c.setup)
        c.setup(engine);
    if (!engine.RunToneMapping(c.type))
        return {"no-render", std::nullopt};
    const CBitmapImage& result = engine.m_result;
    Fnv1a digest;
    AddBitmap(digest, result);
    if (c.want16 && engine.m_pResult16)
        digest.Add(engine.m_pResult16.get(), std::size_t(result.GetWidth()) * result.GetHeight() * 6);
    AddBitmap(digest, engine.m_previewImage);
    std::optional<PinnedPicture> picture;
    if (c.want16 && engine.m_pResult16)
        picture = PinnedPicture::Rgb16(result.GetWidth(), result.GetHeight(), engine.m_pResult16.get());
    else if (result.GetPixels() && result.GetBits() == 24)
        picture = PinnedPicture::Rgb8(result.GetWidth(), result.GetHeight(), result.GetPixels());
    return {digest.Hex(), std::move(picture)};
}

std::vector<Rendered> RenderAll(const std::vector<PinnedCase>& cases, int threads)
{
    CHdrImage scene;
    MakeHdrScene(scene);
    const std::vector<std::uint16_t> photo16 = MakePhoto16();
    std::vector<std::uint8_t> photo8(photo16.size());
    for (std::size_t i = 0; i < photo16.size(); ++i)
        photo8[i] = std::uint8_t(photo16[i] >> 8);
    SetWorkerThreadCount(threads);
    std::vector<Rendered> rendered;
    for (const PinnedCase& c : cases)
        rendered.push_back(Render(c, scene, photo16, photo8));
    SetWorkerThreadCount(0);
    return rendered;
}

}  // namespace

// One thread and five, and work cut into small bands for progress, give the same bytes, and
// all of them the pinned ones. No pictures are kept for the engine's cases: a mismatch writes
// the rendered result without a comparison.
TEST(PinnedOutputs, EveryCaseMatchesItsDigest)
{
    const std::vector<PinnedCase> cases = PinnedCases();
    const auto single = RenderAll(cases, 1);
    const auto several = RenderAll(cases, 5);
    // Loops cut into bands of three rows, with a progress pulse between every two bands.
    SetPulseBandLengthForTests(3);
    const auto banded = RenderAll(cases, 5);
    SetPulseBandLengthForTests(0);
    ASSERT_EQ(single.size(), several.size());
    ASSERT_EQ(single.size(), banded.size());
    PinnedDigestTable table(kDigestFile, "PinnedOutputsTest");
    for (std::size_t i = 0; i < single.size(); ++i) {
        EXPECT_EQ(single[i].digest, several[i].digest) << cases[i].name << " depends on the thread count";
        EXPECT_EQ(single[i].digest, banded[i].digest) << cases[i].name << " depends on the progress bands";
        table.Add(cases[i].name, single[i].digest, single[i].picture);
    }
    table.Finish();
}
