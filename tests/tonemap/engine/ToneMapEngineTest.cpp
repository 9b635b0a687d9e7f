/*
 * Drives CToneMapEngine::RunToneMapping with a FakeHost that records progress, repaints, preview
 * windows, wait-cursor depth, message pumps and message boxes, and can throw bad_alloc at a chosen
 * progress value. The EngineTest fixture sets a 60-pixel placeholder width and fills a 120 x 80
 * source, a 60 x 40 preview copy and a 120 x 80 fine copy with the same synthetic scene. Tests
 * compare m_result, m_previewImage and the 16-bit buffer across render types, colour settings,
 * clamped slider values, thread counts and a mid-render failure. Engine-level tests cover
 * PrepareWorkingCopies sizes and banded pumping, and an engine with no host running an operator
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "image/Rgbe.h"
#include "platform/base/Parallel.h"
#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/ToneMapEngine.h"

namespace {

// A scene with a bright window, a dark corner and colour: enough range for the curve.
void MakeScene(CHdrImage& image, int width, int height, float flatValue = -1.0f)
{
    // Four bytes per pixel, the size RgbeEncode writes for each pixel.
    PixelBuffer pixels = NewPixelBuffer(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float r, g, b;
            // A non-negative flatValue replaces the scene with one grey value everywhere. The
            // default -1 keeps the scene.
            if (flatValue >= 0.0f) {
                r = g = b = flatValue;
            } else {
                // base rises exponentially across x from exp(-4) toward exp(4), times a factor of
                // 1 to 5 from a diagonal stripe pattern. The window is the right half of the top
                // third, scaled about 30 to 40 times.
                const float base = std::exp(float(x) / float(width) * 8.0f - 4.0f) * (1.0f + float((x / 3 + y) % 5));
                const bool window = x > width / 2 && y < height / 3;
                r = base * (window ? 40.0f : 1.3f);
                g = base * (window ? 38.0f : 0.9f);
                b = base * (window ? 30.0f : 0.5f + float(y) / float(height));
            }
            RgbeEncode(r, g, b, &pixels[(std::size_t(y) * width + x) * 4]);
        }
    image.AdoptPixels(std::move(pixels), width, height);
}

class FakeHost : public NullToneMapHost {
public:
    explicit FakeHost(CToneMapEngine& engine) : m_engine(engine) {}
    // Every percent is logged. Throwing bad_alloc at failAtProgress lets a test make the render
    // fail partway through.
    void SetPreviewProgress(int percent) override
    {
        progress.push_back(percent);
        if (percent == failAtProgress)
            throw std::bad_alloc();
    }
    void RepaintPreview(bool) override { ++repaints; }
    void OpenFullPreview() override
    {
        ++fullPreviews;
        shownWidth = m_engine.m_result.GetWidth();
    }
    // The result is copied twice. fineResult keeps the 2x bytes as handed over, while fineWindow
    // is passed to RefreshFinePreview, which applies the colour settings such as gamma.
    void ShowFinePreview() override
    {
        ++finePreviews;
        shownWidth = m_engine.m_result.GetWidth();
        fineResult.CopyFrom(m_engine.m_result);
        fineWindow.CopyFrom(m_engine.m_result);
        m_engine.RefreshFinePreview(m_engine.m_result, fineWindow);
    }
    // Re-enters the engine with a Quick render when the engine asks the host for one, as the
    // stale-result refresh does.
    void RenderQuickPreview() override
    {
        ++quickRequests;
        m_engine.RunToneMapping(RENDER_QUICK);
    }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    void PumpMessages() override { ++pumps; }
    // Nothing is shown; the text is kept and IDOK returned, so tests can check which messages were
    // raised.
    int MessageBox(const std::string& text, unsigned) override
    {
        messages.push_back(text);
        return IDOK;
    }

    std::vector<int> progress;
    std::vector<std::string> messages;
    CBitmapImage fineResult;  // the 2x result as the dispatcher handed it over
    CBitmapImage fineWindow;  // what the "Fine Preview" window shows
    int failAtProgress = -1;  // stands for memory running out inside the operator
    int pumps = 0;
    int repaints = 0, fullPreviews = 0, finePreviews = 0, quickRequests = 0, waitDepth = 0, shownWidth = 0;

private:
    CToneMapEngine& m_engine;
};

std::vector<std::uint8_t> Pixels(const CBitmapImage& image)
{
    // Copies width x height x 3 bytes from the start of the pixels, so images can be compared with
    // ==.
    const std::uint8_t* p = image.GetPixels();
    return std::vector<std::uint8_t>(p, p + std::size_t(image.GetWidth()) * image.GetHeight() * 3);
}

class EngineTest : public ::testing::Test {
protected:
    // Members are built in declaration order: source, then engine, then host, so the engine exists
    // when host takes its reference.
    EngineTest() : host(engine)
    {
        engine.SetHost(&host);
        // The source and fine copy share 120 x 80 while the preview is half, 60 x 40, matching the
        // placeholder width of 60.
        MakeScene(source, 120, 80);
        MakeScene(engine.m_hdrPreview, 60, 40);
        MakeScene(engine.m_hdrFine, 120, 80);
        engine.m_pSourceHdr = &source;
        engine.m_nPlaceholderWidth = 60;
    }

    std::vector<std::uint8_t> RenderQuick()
    {
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A failed
        // render still returns the current result bytes.
        EXPECT_TRUE(engine.RunToneMapping(RENDER_QUICK));
        return Pixels(engine.m_result);
    }

    CHdrImage source;
    CToneMapEngine engine;
    FakeHost host;
};

}  // namespace

TEST_F(EngineTest, QuickRenderProducesAPictureAndReportsProgress)
{
    const auto pixels = RenderQuick();
    ASSERT_EQ(engine.m_result.GetWidth(), 60);
    int dark = 0, bright = 0;
    for (std::uint8_t v : pixels) {
        // Counting bytes under 40 and over 200 shows the scene's range reaches both ends of the
        // output.
        dark += v < 40;
        bright += v > 200;
    }
    EXPECT_GT(dark, 0);
    EXPECT_GT(bright, 0);
    EXPECT_EQ(host.progress.front(), 0);
    EXPECT_EQ(host.progress.back(), 100);
    EXPECT_EQ(host.waitDepth, 0);
    EXPECT_EQ(Pixels(engine.m_previewImage), pixels);  // nothing to refresh: the preview is the result
}

TEST_F(EngineTest, QuickRenderLeavesColourSettingsToTheRefresh)
{
    const auto plain = RenderQuick();
    // Curves, the black-and-white filter and gamma 200 are all set. A Quick render must ignore
    // them while the preview refresh applies them.
    engine.m_bCurves = 1;
    engine.m_curveCurves.ClearPoints();
    engine.m_curveCurves.AddPoint(0.0, 0.2);
    engine.m_curveCurves.AddPoint(1.0, 1.0);
    engine.m_curveCurves.BuildLut();
    engine.m_nFilter = 1;
    engine.m_nGammaPos = 200;
    EXPECT_EQ(RenderQuick(), plain);
    const auto preview = Pixels(engine.m_previewImage);
    EXPECT_NE(preview, plain);
    for (std::size_t i = 0; i < preview.size(); i += 3) {
        ASSERT_EQ(preview[i], preview[i + 1]);  // B/W
        // The curve maps black to 0.2, and 0.2 x 255 = 51, so every grey byte must be at least 51.
        ASSERT_GE(preview[i], 51);              // the curve lifts black to 0.2
    }
}

TEST_F(EngineTest, RefreshAppliesTheGammaTable)
{
    const auto plain = RenderQuick();
    engine.m_nGammaPos = 200;
    engine.RefreshPostProcessing();
    const auto preview = Pixels(engine.m_previewImage);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Gamma position 200 acts as exponent 0.5. For example plain 64 gives sqrt(64/255) x 255 +
        // 0.5 = 128.25, stored as 128.
        const int expected = int(std::pow(plain[i] / 255.0, 0.5) * 255.0 + 0.5);
        ASSERT_EQ(preview[i], expected) << i;
    }
}

TEST_F(EngineTest, FinalRenderMatchesQuickOnTheSameSourceWithoutColourSettings)
{
    // The preview copy is rebuilt at 120 x 80 so Quick and Final work on the same pixels and their
    // bytes can be compared.
    MakeScene(engine.m_hdrPreview, 120, 80);
    const auto quick = RenderQuick();
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINAL));
    EXPECT_EQ(Pixels(engine.m_result), quick);
    // Final leaves m_bResultStale set. The next refresh must request a Quick render through the
    // host and clear the flag.
    EXPECT_EQ(engine.m_bResultStale, 1);
    EXPECT_EQ(host.waitDepth, 0);
    // The next refresh renders a Quick preview instead of refreshing a stale result.
    engine.RefreshPostProcessing();
    EXPECT_EQ(host.quickRequests, 1);
    EXPECT_EQ(engine.m_bResultStale, 0);
}

TEST_F(EngineTest, FinalRenderAppliesGammaAndColourSettings)
{
    MakeScene(engine.m_hdrPreview, 120, 80);
    // With gamma 150 and Kelvin index 1, Final must differ from the plain Quick bytes yet stay
    // close to the refreshed preview.
    engine.m_nGammaPos = 150;
    engine.m_nKelvinIndex = 1;
    const auto quick = RenderQuick();
    const auto refreshed = Pixels(engine.m_previewImage);
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINAL));
    const auto final = Pixels(engine.m_result);
    EXPECT_NE(final, quick);
    // Gamma before or after the 8-bit store: the two differ only by rounding.
    int far = 0;
    for (std::size_t i = 0; i < final.size(); ++i)
        far += std::abs(int(final[i]) - int(refreshed[i])) > 3;
    // far counts bytes more than 3 apart. It must stay under 1% of 120 x 80 x 3 = 28800, that is
    // under 288.
    EXPECT_LT(far, int(final.size() / 100));
}

TEST_F(EngineTest, FullRenderOpensTheFullPictureAndShowsItReduced)
{
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FULL));
    EXPECT_EQ(host.fullPreviews, 1);
    // When the full preview opens, m_result is 120 wide. Afterwards it holds the 60 x 40
    // reduction, which the preview shows unchanged.
    EXPECT_EQ(host.shownWidth, 120);
    EXPECT_EQ(engine.m_result.GetWidth(), 60);
    EXPECT_EQ(engine.m_result.GetHeight(), 40);
    EXPECT_EQ(Pixels(engine.m_previewImage), Pixels(engine.m_result));
    EXPECT_EQ(engine.m_bResultStale, 1);
}

TEST_F(EngineTest, FineRenderShowsTheDoubleSizeResult)
{
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINE));
    EXPECT_EQ(host.finePreviews, 1);
    EXPECT_EQ(host.shownWidth, 120);
    EXPECT_EQ(engine.m_result.GetWidth(), 60);
    // Unlike Final and Full, a Fine render leaves the result not stale.
    EXPECT_EQ(engine.m_bResultStale, 0);
}

TEST_F(EngineTest, FineWindowGetsTheRefreshOfTheDoubleSizeResult)
{
    engine.m_nGammaPos = 200;
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINE));
    const auto plain = Pixels(host.fineResult);
    const auto shown = Pixels(host.fineWindow);
    ASSERT_EQ(plain.size(), std::size_t(120 * 80 * 3));
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The same gamma 0.5 check as the refresh test, applied to the 120 x 80 fine result the
        // window received.
        const int expected = int(std::pow(plain[i] / 255.0, 0.5) * 255.0 + 0.5);
        ASSERT_EQ(shown[i], expected) << i;
    }
}

TEST_F(EngineTest, UnknownRenderTypeIsQuick)
{
    const auto quick = RenderQuick();
    // Type 7 is treated as Quick: the same bytes, and neither a full nor a fine preview window.
    ASSERT_TRUE(engine.RunToneMapping(7));
    EXPECT_EQ(Pixels(engine.m_result), quick);
    EXPECT_EQ(host.fullPreviews + host.finePreviews, 0);
}

TEST_F(EngineTest, MethodsWithoutAnOperatorRenderNothing)
{
    const auto quick = RenderQuick();
    // Methods 6 and -7 have no operator. The render returns false and m_result keeps the earlier
    // Quick bytes.
    for (int method : {6, -7}) {
        engine.m_nMethod = method;
        EXPECT_FALSE(engine.RunToneMapping(RENDER_QUICK)) << method;
        EXPECT_EQ(Pixels(engine.m_result), quick) << method;
    }
}

TEST_F(EngineTest, NoiseSimulationUsesRadiusOne)
{
    // Radius 1 and radius 9 must render differently. With noise simulation on, radius 9 must
    // render exactly as radius 1.
    engine.m_dRow3 = 1.0;
    const auto radiusOne = RenderQuick();
    engine.m_dRow3 = 9.0;
    const auto radiusNine = RenderQuick();
    engine.m_bNoiseSimulation = 1;
    EXPECT_EQ(RenderQuick(), radiusOne);
    EXPECT_NE(radiusOne, radiusNine);
}

TEST_F(EngineTest, RowValuesAreKeptToTheirSliderRanges)
{
    // Out-of-range values are clamped: 1e9 renders like 15 and NaN like 1.
    engine.m_dRow3 = 15.0;
    const auto widest = RenderQuick();
    engine.m_dRow3 = 1e9;
    EXPECT_EQ(RenderQuick(), widest);
    engine.m_dRow3 = 1.0;
    const auto narrowest = RenderQuick();
    engine.m_dRow3 = std::nan("");
    EXPECT_EQ(RenderQuick(), narrowest);
}

TEST_F(EngineTest, SixteenBitResultAgreesWithTheEightBitOne)
{
    engine.m_bWant16Bit = 1;
    engine.m_nGammaPos = 130;
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINAL));
    ASSERT_TRUE(engine.m_pResult16);
    const auto eight = Pixels(engine.m_result);
    for (std::size_t i = 0; i < eight.size(); ++i)
        ASSERT_EQ(engine.m_pResult16[i] / 257, eight[i]) << i;
}

// Every whole-picture step reaches the 16-bit result too, in the same order as the 8-bit one.
TEST_F(EngineTest, FinishingStepsReachTheSixteenBitResult)
{
    engine.m_bWant16Bit = 1;
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINAL));
    const std::size_t values = Pixels(engine.m_result).size();
    const std::vector<std::uint16_t> plain(engine.m_pResult16.get(), engine.m_pResult16.get() + values);
    // Each pass turns on exactly one of noise reduction, clarity and de-haze, so each step is
    // compared alone against the plain 16-bit result.
    for (int step = 0; step < 3; ++step) {
        engine.m_bNoiseReduction = step == 0;
        engine.m_bClarity = step == 1;
        engine.m_bDehaze = step == 2;
        engine.m_bWant16Bit = 1;
        ASSERT_TRUE(engine.RunToneMapping(RENDER_FINAL));
        const std::vector<std::uint16_t> stepped(engine.m_pResult16.get(), engine.m_pResult16.get() + values);
        // Each step must change the 16-bit values, which shows it ran on the 16-bit result as well
        // as on the 8-bit one.
        EXPECT_NE(stepped, plain) << step;
        if (step == 2)
            continue;  // de-haze is wider on 16 bits
        // The two depths stay close: each is the same step at its own precision.
        const auto eight = Pixels(engine.m_result);
        int far = 0;
        for (std::size_t i = 0; i < values; ++i)
            far += std::abs(int(stepped[i] / 257) - int(eight[i])) > 3;
        // Scaled back to 8 bits, fewer than 2% of the values may differ from the 8-bit result by
        // more than 3.
        EXPECT_LT(far, int(values / 50)) << step;
    }
}

// Colour matching works on 8 bits; the 16-bit result is rebuilt from it exactly once.
TEST_F(EngineTest, ColourMatchRebuildsSixteenBitsFromTheEightBitResult)
{
    engine.m_bWant16Bit = 1;
    engine.m_bColorMatch = 1;
    // Clarity is on as well, but every 16-bit value must still equal its byte times 257 exactly,
    // so nothing from a separate 16-bit path remains.
    engine.m_bClarity = 1;
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINAL));
    const auto eight = Pixels(engine.m_result);
    for (std::size_t i = 0; i < eight.size(); ++i)
        ASSERT_EQ(engine.m_pResult16[i], eight[i] * 257) << i;
}

TEST_F(EngineTest, LightMaskOfFullStrengthChangesNothing)
{
    const auto plain = RenderQuick();
    engine.m_bLightMask = 1;
    // 257 entries of 255 must leave the render identical to the plain one.
    engine.m_pLightMaskLut = std::make_unique<float[]>(257);
    for (int i = 0; i < 257; ++i)
        engine.m_pLightMaskLut[i] = 255.0f;
    EXPECT_EQ(RenderQuick(), plain);
    for (int i = 0; i < 257; ++i)
        engine.m_pLightMaskLut[i] = 0.0f;
    engine.m_nLightMaskChannel = 5;  // any channel value reads the curve's first entry
    engine.m_fLightMaskBlur = 3.0f;
    EXPECT_NE(RenderQuick(), plain);
}

TEST_F(EngineTest, FlatAndBlackPicturesRenderWithoutNan)
{
    for (float value : {0.0f, 2.0f}) {
        // At 31 x 17 each flat scene must come out as one byte value everywhere, 0 for black and
        // above 0 for grey 2.
        MakeScene(engine.m_hdrPreview, 31, 17, value);
        const auto pixels = RenderQuick();
        for (std::size_t i = 1; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], pixels[0]) << value;
        if (value == 0.0f) {
            EXPECT_EQ(pixels[0], 0);
        } else {
            EXPECT_GT(pixels[0], 0);
        }
    }
}

TEST_F(EngineTest, RenderDoesNotDependOnThreadCount)
{
    // Gamma, hue shift and Kelvin index 30 make more stages run. Counts 1 and 8 must give
    // identical bytes, and the count is set back to 0 before comparing.
    engine.m_nGammaPos = 140;
    engine.m_bHueShift = 1;
    engine.m_nKelvinIndex = 30;
    SetWorkerThreadCount(1);
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINAL));
    const auto one = Pixels(engine.m_result);
    SetWorkerThreadCount(8);
    ASSERT_TRUE(engine.RunToneMapping(RENDER_FINAL));
    SetWorkerThreadCount(0);
    EXPECT_EQ(Pixels(engine.m_result), one);
}

TEST_F(EngineTest, MissingWorkingCopyRendersNothing)
{
    // An empty preview copy makes Quick fail, and a null source makes Final fail. Neither failure
    // shows a message box.
    engine.m_hdrPreview.Clear();
    EXPECT_FALSE(engine.RunToneMapping(RENDER_QUICK));
    engine.m_pSourceHdr = nullptr;
    EXPECT_FALSE(engine.RunToneMapping(RENDER_FINAL));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(EngineTest, RunningOutOfMemoryLeavesNoHalfResult)
{
    engine.m_bWant16Bit = 1;
    // With 16 bits wanted and bad_alloc thrown at 50 percent, no 8-bit or 16-bit result may
    // remain. "Not enough memory" must show once, the wait cursor must be balanced, and the last
    // progress must be 0.
    host.failAtProgress = 50;
    EXPECT_FALSE(engine.RunToneMapping(RENDER_FINAL));
    EXPECT_FALSE(engine.m_result.HasPixels());
    EXPECT_FALSE(engine.m_pResult16);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Not enough memory");
    EXPECT_EQ(host.waitDepth, 0);
    EXPECT_EQ(host.progress.back(), 0);
    // With the failure switched off, the next render must succeed, so the engine is usable again
    // after the error.
    host.failAtProgress = -1;
    EXPECT_TRUE(engine.RunToneMapping(RENDER_FINAL));
}

TEST(ToneMapEngine, WorkingCopiesFitThePreviewArea)
{
    CToneMapEngine engine;
    CHdrImage source;
    MakeScene(source, 300, 100);
    engine.m_pSourceHdr = &source;
    engine.m_nPlaceholderWidth = 104;  // a 100 x 50 area inside the margins
    engine.m_nPlaceholderHeight = 70;
    // 300 x 100 fits the 100 x 50 area at 100 x 33 (100 x 100 / 300, truncated). Fine also builds
    // a copy for a doubled area, here 200 x 66.
    engine.PrepareWorkingCopies(RENDER_FINE);
    EXPECT_EQ(engine.m_hdrPreview.GetWidth(), 100);
    EXPECT_EQ(engine.m_hdrPreview.GetHeight(), 33);
    EXPECT_EQ(engine.m_hdrFine.GetWidth(), 200);
    EXPECT_EQ(engine.m_hdrFine.GetHeight(), 66);

    // Tall picture: the height limits; the double copy is never larger than the source.
    CHdrImage tall;
    MakeScene(tall, 40, 160);
    CToneMapEngine other;
    other.m_pSourceHdr = &tall;
    other.m_nPlaceholderWidth = 104;
    other.m_nPlaceholderHeight = 70;
    // 40 x 160 is limited by the height: 50 rows and 40 x 50 / 160 = 12.5, truncated to 12. A
    // Quick render builds no fine copy.
    other.PrepareWorkingCopies(RENDER_QUICK);
    EXPECT_EQ(other.m_hdrPreview.GetWidth(), 12);
    EXPECT_EQ(other.m_hdrPreview.GetHeight(), 50);
    EXPECT_FALSE(other.m_hdrFine.HasData());
    // The fine copy fits the doubled 200 x 100 area as 40 x 100 / 160 = 25 columns, not twice the
    // preview's 12.
    other.PrepareWorkingCopies(RENDER_FINE);
    EXPECT_EQ(other.m_hdrFine.GetWidth(), 25);
    EXPECT_EQ(other.m_hdrFine.GetHeight(), 100);
    CHdrImage small;
    MakeScene(small, 30, 20);
    CToneMapEngine third;
    third.m_pSourceHdr = &small;
    // No placeholder size is set here, and the fine copy stays at the source's own 30 x 20.
    third.PrepareWorkingCopies(RENDER_FINE);
    EXPECT_EQ(third.m_hdrFine.GetWidth(), 30);
    EXPECT_EQ(third.m_hdrFine.GetHeight(), 20);
}

// Reducing a big source is long work of its own: its bands reach the host, and where they
// fall changes no byte of the copies.
TEST(ToneMapEngine, WorkingCopiesPumpBetweenBandsAndMatchOnePass)
{
    CHdrImage source;
    MakeScene(source, 300, 100);
    CToneMapEngine banded;
    FakeHost host(banded);
    banded.SetHost(&host);
    banded.m_pSourceHdr = &source;
    banded.m_nPlaceholderWidth = 104;
    banded.m_nPlaceholderHeight = 70;
    // Band length 3 makes the reduction call the host every few rows. Setting 0 afterwards undoes
    // the override for later tests.
    SetPulseBandLengthForTests(3);
    banded.PrepareWorkingCopies(RENDER_FINE);
    SetPulseBandLengthForTests(0);
    // Two copies, each a row pass over the source's 100 rows and a column pass.
    EXPECT_GE(host.pumps, 2 * 100 / 3);

    CHdrImage preview, fine;
    // The reference copies come from resampling the source directly at the same sizes, so banding
    // must change no byte.
    preview.ResampleFrom(source, 100, 33);
    fine.ResampleFrom(source, 200, 66);
    const auto bytes = [](const CHdrImage& image) {
        // Four bytes per pixel are compared raw.
        return std::vector<std::uint8_t>(image.GetData(), image.GetData() + image.GetPixelCount() * 4);
    };
    ASSERT_TRUE(banded.m_hdrPreview.HasData() && banded.m_hdrFine.HasData());
    EXPECT_EQ(bytes(banded.m_hdrPreview), bytes(preview));
    EXPECT_EQ(bytes(banded.m_hdrFine), bytes(fine));
}

TEST(ToneMapEngine, HiddenEngineNeedsNoHost)
{
    CToneMapEngine engine;
    CHdrImage image;
    MakeScene(image, 40, 30);
    std::vector<std::uint8_t> out(40 * 30 * 3, 7);
    // SetHost is never called. The operator writes straight into a buffer prefilled with 7, and
    // more than 1000 of the 3600 bytes must change.
    engine.MapEyeCatching(out.data(), &image, -3.0f, 1.0f, 0.1f, 4.0f, 0.25f, 0.5f, 1.0f, false, false, false, 0,
                          false, 0.0f, 0);
    int changed = 0;
    for (std::uint8_t v : out)
        changed += v != 7;
    EXPECT_GT(changed, 1000);
}

// Every method reaches the host between the bands of its long loops, whatever the bands.
TEST_F(EngineTest, EveryMethodPumpsMessagesDuringTheFinalRender)
{
    // The guard sets band length 8 for this test and resets it to 0 when the scope ends, even if
    // an assertion returns early.
    struct SmallBands {
        SmallBands() { SetPulseBandLengthForTests(8); }
        ~SmallBands() { SetPulseBandLengthForTests(0); }
    } bands;
    // Each method from METHOD_GRADIENT_DOMAIN to METHOD_HUMAN_EYE runs in turn, with the pump
    // count reset before each.
    for (int method = METHOD_GRADIENT_DOMAIN; method <= METHOD_HUMAN_EYE; ++method) {
        engine.m_nMethod = method;
        host.pumps = 0;
        EXPECT_TRUE(engine.RunToneMapping(RENDER_FINAL)) << method;
        // The output loop alone is ten bands of the 80-row source.
        EXPECT_GE(host.pumps, 10) << method;
    }
}
