/*
 * Drives CToneMapEngine's pseudo-HDR render paths end to end through a fixture that links the
 * engine to a recording host, sets the pseudo-HDR flag and gives a fixed preview placeholder. Each
 * test loads a packed RGB photo from the shared fixtures with SetPseudoSource8 or
 * SetPseudoSource16. It then calls Render, which picks the method, reloads the slider values and
 * copies the bytes of m_result. The host notes the result size at the moment the Fine or Full
 * window opens, counts wait-cursor calls and can throw bad_alloc at a chosen progress step. With
 * these the tests check sizes, the stale flag, balanced cursors, the engine's own copy of the
 * source, independence from thread count and recovery from running out of memory.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "PseudoFixtures.h"
#include "platform/base/Parallel.h"
#include "tonemap/engine/ToneMapEngine.h"

using namespace pseudo_fixtures;

namespace {

// Records what the dialog would show; the Fine window keeps the size it was handed.
class RecordingHost : public NullToneMapHost {
public:
    // Throws at the one percentage equal to failAtProgress, so a test can make a render fail part
    // way through with the same exception a failed allocation raises.
    void SetPreviewProgress(int percent) override
    {
        if (percent == failAtProgress)
            throw std::bad_alloc();
    }
    void RepaintPreview(bool) override { ++repaints; }
    // Both windows record m_result's size at the moment they open, which lets
    // SizesOfEveryRenderType tell the window's size apart from the size m_result has once the
    // render returns.
    void OpenFullPreview() override { shown = {engine->m_result.GetWidth(), engine->m_result.GetHeight()}; }
    void ShowFinePreview() override { shown = {engine->m_result.GetWidth(), engine->m_result.GetHeight()}; }
    void RenderQuickPreview() override { ++quickRequests; }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    // Keeps every message text for the test to compare and answers IDOK, as if the user confirmed.
    int MessageBox(const std::string& text, unsigned) override
    {
        messages.push_back(text);
        return IDOK;
    }

    // Set by the fixture so the window callbacks can read the engine's current result.
    CToneMapEngine* engine = nullptr;
    BitmapSize shown;
    int failAtProgress = -1;
    // waitDepth rises on BeginWaitCursor and falls on EndWaitCursor; 0 after a render means every
    // begin had its end.
    int repaints = 0, quickRequests = 0, waitDepth = 0;
    std::vector<std::string> messages;
};

class PseudoDrivers : public ::testing::Test {
protected:
    // The host and engine point at each other, and the pseudo-HDR flag is set, so every test in
    // this fixture drives the pseudo-HDR path.
    PseudoDrivers()
    {
        host.engine = &engine;
        engine.SetHost(&host);
        engine.m_bPseudoHdr = 1;
        // Preview area 539 x 397.
        engine.m_nPlaceholderWidth = 543;
        // Going by the cases below, the area is 4 narrower and 20 shorter than the placeholder;
        // the gamma test uses the same offsets, 124 x 110 for a 120 x 90 area.
        engine.m_nPlaceholderHeight = 417;
    }

    BitmapSize ResultSize() const { return {engine.m_result.GetWidth(), engine.m_result.GetHeight()}; }

    // A refused render is a non-fatal failure; the returned vector copies width x height x 3
    // bytes, so later renders cannot change it.
    std::vector<std::uint8_t> Render(int method, int type)
    {
        engine.m_nMethod = method;
        engine.LoadSliderValues();
        EXPECT_TRUE(engine.RunToneMapping(type)) << method << " " << type;
        const std::uint8_t* p = engine.m_result.GetPixels();
        return std::vector<std::uint8_t>(p, p + std::size_t(engine.m_result.GetWidth()) * engine.m_result.GetHeight() * 3);
    }

    CToneMapEngine engine;
    RecordingHost host;
};

void ExpectSize(BitmapSize size, int width, int height, const std::string& what)
{
    EXPECT_EQ(size.width, width) << what;
    EXPECT_EQ(size.height, height) << what;
}

}  // namespace

TEST_F(PseudoDrivers, SizesOfEveryRenderType)
{
    struct Case {
        int width, height;
        int fitWidth, fitHeight;    // the preview's size
        int fineWidth, fineHeight;  // twice that, never beyond the source
    };
    // Fit sizes keep the aspect ratio and truncate: 2000 x 1000 is width-bound, 1000 x 539 / 2000
    // = 269.5 gives 269; 300 x 1200 is height-bound, 300 x 397 / 1200 = 99.25 gives 99; 100 x 80
    // grows to 397 high, 100 x 397 / 80 = 496.25 gives 496. Fine doubles the bounding side, 2 x
    // 539 = 1078, and derives the other, 1078 x 1000 / 2000 = 539. Where that exceeds the source,
    // as 1078 > 600, the source's own size is used.
    const Case cases[] = {
        {2000, 1000, 539, 269, 1078, 539},  // wide: the area's width
        {600, 300, 539, 269, 600, 300},     // twice the preview would exceed the source
        {300, 1200, 99, 397, 198, 794},     // tall: the area's height
        {100, 80, 496, 397, 100, 80},       // small: the Quick render enlarges it
    };
    for (const Case& c : cases) {
        const auto photo = MakePhoto(c.width, c.height);
        // Both depths must give the same sizes; the 16-bit source is the same photo scaled by 257.
        for (int depth : {8, 16}) {
            const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                                     std::to_string(depth);
            ASSERT_TRUE(depth == 8 ? engine.SetPseudoSource8(photo.data(), c.width, c.height)
                                   : engine.SetPseudoSource16(Widen(photo).data(), c.width, c.height));
            Render(METHOD_ULTRA_CONTRAST, RENDER_QUICK);
            ExpectSize(ResultSize(), c.fitWidth, c.fitHeight, "quick " + what);
            // Fine opens its window on a result at the doubled size, then leaves m_result at the
            // fit size with the stale flag clear.
            Render(METHOD_ULTRA_CONTRAST, RENDER_FINE);
            ExpectSize(host.shown, c.fineWidth, c.fineHeight, "fine window " + what);
            ExpectSize(ResultSize(), c.fitWidth, c.fitHeight, "fine preview " + what);
            EXPECT_EQ(engine.m_bResultStale, 0) << what;
            // Full shows a source-sized result in its window, then m_result and m_previewImage
            // both hold fit-sized pictures and the stale flag is set.
            Render(METHOD_EYE_CATCHING, RENDER_FULL);
            ExpectSize(host.shown, c.width, c.height, "full window " + what);
            ExpectSize(ResultSize(), c.fitWidth, c.fitHeight, "full preview " + what);
            ExpectSize({engine.m_previewImage.GetWidth(), engine.m_previewImage.GetHeight()}, c.fitWidth,
                       c.fitHeight, "full preview image " + what);
            EXPECT_EQ(engine.m_bResultStale, 1) << what;
            // Final leaves the full-size picture in m_result, and the stale flag still reads 1
            // afterwards.
            Render(METHOD_EYE_CATCHING, RENDER_FINAL);
            ExpectSize(ResultSize(), c.width, c.height, "final " + what);
            EXPECT_EQ(engine.m_bResultStale, 1) << what;
        }
    }
    // Checked once after all sixteen renders: every BeginWaitCursor was matched.
    EXPECT_EQ(host.waitDepth, 0);
}

// With no source loaded, every method and render type is refused, and the two pseudo drivers
// refuse when called directly.
TEST_F(PseudoDrivers, NothingWithoutASourceOrForOtherMethods)
{
    for (int method : {METHOD_EYE_CATCHING, METHOD_ULTRA_CONTRAST}) {
        engine.m_nMethod = method;
        for (int type : {RENDER_QUICK, RENDER_FULL, RENDER_FINE, RENDER_FINAL})
            EXPECT_FALSE(engine.RunToneMapping(type)) << method << " " << type;
    }
    EXPECT_FALSE(engine.RunPseudoEyeCatching(RENDER_FINAL));
    EXPECT_FALSE(engine.RunPseudoUltraContrast(RENDER_QUICK));
    EXPECT_FALSE(engine.m_result.HasPixels());

    const auto photo = MakePhoto(50, 40);
    ASSERT_TRUE(engine.SetPseudoSource8(photo.data(), 50, 40));
    // With a source present, every other method is refused in pseudo-HDR mode and leaves m_result
    // empty.
    for (int method : {METHOD_GRADIENT_DOMAIN, METHOD_SMOOTH_COMPRESSOR, METHOD_AUTO_ADAPTIVE, METHOD_PHOTOGRAPHIC,
                       METHOD_HUMAN_EYE}) {
        engine.m_nMethod = method;
        EXPECT_FALSE(engine.RunToneMapping(RENDER_FINAL)) << method;
    }
    EXPECT_FALSE(engine.m_result.HasPixels());
}

TEST_F(PseudoDrivers, FinalRenderUsesTheDialogsGammaAndQuickDoesNot)
{
    const auto photo = MakePhoto(120, 90);
    ASSERT_TRUE(engine.SetPseudoSource8(photo.data(), 120, 90));
    // The area then matches the source, so Quick and Final give vectors of the same length and the
    // comparisons are byte by byte.
    engine.m_nPlaceholderWidth = 124;  // the preview area is the source's size
    engine.m_nPlaceholderHeight = 110;
    for (int method : {METHOD_EYE_CATCHING, METHOD_ULTRA_CONTRAST}) {
        engine.m_nGammaPos = 100;
        const auto plainFinal = Render(method, RENDER_FINAL);
        EXPECT_EQ(Render(method, RENDER_QUICK), plainFinal) << method;
        engine.m_nGammaPos = 180;
        const auto brighterFinal = Render(method, RENDER_FINAL);
        EXPECT_NE(brighterFinal, plainFinal) << method;
        // After the stale flag is cleared, Quick must give the gamma-100 picture in m_result while
        // m_previewImage differs from it.
        engine.m_bResultStale = 0;
        EXPECT_EQ(Render(method, RENDER_QUICK), plainFinal) << method;
        // The refresh adds the gamma to the preview only.
        const std::uint8_t* preview = engine.m_previewImage.GetPixels();
        EXPECT_NE(std::vector<std::uint8_t>(preview, preview + plainFinal.size()), plainFinal) << method;
    }
}

TEST_F(PseudoDrivers, EngineRendersItsOwnCopyOfTheSource)
{
    auto photo = MakePhoto(80, 60);
    const auto original = photo;
    ASSERT_TRUE(engine.SetPseudoSource8(photo.data(), 80, 60));
    // The caller's buffer is inverted and freed after loading, so a match with a fresh engine fed
    // the untouched copy shows the engine rendered from its own pixels.
    for (auto& v : photo)
        v = std::uint8_t(255 - v);
    photo.clear();
    photo.shrink_to_fit();
    const auto fromCopy = Render(METHOD_EYE_CATCHING, RENDER_FINAL);

    // A second engine with no host renders Final from the original bytes; Final is source-sized,
    // so both buffers have 80 x 60 x 3 bytes.
    CToneMapEngine fresh;
    fresh.m_bPseudoHdr = 1;
    fresh.m_nMethod = METHOD_EYE_CATCHING;
    fresh.LoadSliderValues();
    ASSERT_TRUE(fresh.SetPseudoSource8(original.data(), 80, 60));
    ASSERT_TRUE(fresh.RunToneMapping(RENDER_FINAL));
    EXPECT_EQ(std::vector<std::uint8_t>(fresh.m_result.GetPixels(), fresh.m_result.GetPixels() + original.size()),
              fromCopy);
}

TEST_F(PseudoDrivers, SixteenBitSourceRendersLikeTheEightBitOne)
{
    const auto photo = MakePhoto(160, 120);
    for (int method : {METHOD_EYE_CATCHING, METHOD_ULTRA_CONTRAST}) {
        ASSERT_TRUE(engine.SetPseudoSource8(photo.data(), 160, 120));
        const auto eight = Render(method, RENDER_FINAL);
        ASSERT_TRUE(engine.SetPseudoSource16(Widen(photo).data(), 160, 120));
        const auto sixteen = Render(method, RENDER_FINAL);
        ASSERT_EQ(sixteen.size(), eight.size());
        // Counts bytes off by more than 2; fewer than 1% may be, which for 160 x 120 x 3 = 57600
        // bytes means under 576.
        int far = 0;
        for (std::size_t i = 0; i < eight.size(); ++i)
            far += std::abs(int(eight[i]) - int(sixteen[i])) > 2;
        // Eye Catching reads the 16-bit luminance at 257/256 of the byte's: a few pixels cross a bin.
        EXPECT_LT(far, int(eight.size() / 100)) << method;
    }
}

TEST_F(PseudoDrivers, SameResultOnOneAndEightThreads)
{
    const auto photo = MakePhoto(333, 121);
    engine.m_nPlaceholderWidth = 200;
    engine.m_nPlaceholderHeight = 120;
    // A light mask with an inverted 257-entry curve and a blur of 2, plus a 16-bit result, bring
    // those stages into the comparison between 1 and 8 worker threads.
    engine.m_bLightMask = 1;
    engine.m_fLightMaskBlur = 2.0f;
    engine.m_pLightMaskLut.reset(new float[257]);
    for (int i = 0; i < 257; ++i)
        engine.m_pLightMaskLut[i] = float(255 - i);
    engine.m_bWant16Bit = 1;
    for (int depth : {8, 16}) {
        ASSERT_TRUE(depth == 8 ? engine.SetPseudoSource8(photo.data(), 333, 121)
                               : engine.SetPseudoSource16(Widen(photo).data(), 333, 121));
        for (int method : {METHOD_EYE_CATCHING, METHOD_ULTRA_CONTRAST})
            for (int type : {RENDER_QUICK, RENDER_FINE, RENDER_FINAL}) {
                engine.m_dRow2 = 0.5;  // Ultra-Contrast mixes the library's rendering in
                SetWorkerThreadCount(1);
                const auto one = Render(method, type);
                // Copied before the second render replaces the 16-bit result; it holds one value
                // per 8-bit byte.
                const std::vector<std::uint16_t> one16(engine.m_pResult16.get(),
                                                       engine.m_pResult16.get() + one.size());
                SetWorkerThreadCount(8);
                const auto eight = Render(method, type);
                // Reset after each pair so the count set here does not carry into later renders.
                SetWorkerThreadCount(0);
                EXPECT_EQ(one, eight) << depth << " " << method << " " << type;
                EXPECT_TRUE(std::equal(one16.begin(), one16.end(), engine.m_pResult16.get()))
                    << depth << " " << method << " " << type;
            }
    }
}

TEST_F(PseudoDrivers, MemoryRunningOutDropsTheRender)
{
    const auto photo = MakePhoto(90, 60);
    ASSERT_TRUE(engine.SetPseudoSource8(photo.data(), 90, 60));
    // SetPreviewProgress(50) throws bad_alloc mid-render; the engine must return false, leave no
    // result, show exactly one message and end the wait cursor it began.
    host.failAtProgress = 50;
    engine.m_nMethod = METHOD_ULTRA_CONTRAST;
    EXPECT_FALSE(engine.RunToneMapping(RENDER_FINAL));
    EXPECT_FALSE(engine.m_result.HasPixels());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Not enough memory"});
    EXPECT_EQ(host.waitDepth, 0);
    host.failAtProgress = -1;
    // With the throw disabled the same engine must render Final again, showing the failure did not
    // drop the loaded source.
    Render(METHOD_ULTRA_CONTRAST, RENDER_FINAL);  // the source is still there
}
