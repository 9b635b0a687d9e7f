/*
 * Tests the HDR creation workflow. The route is chosen from the source count and the single-image
 * and align flags. A run loads the sources and then takes the pseudo-HDR, align or direct route.
 * The result is mapped for display under a progress window. FakeWindows is both the workflow host
 * and the progress host it hands out. The fixture captures message-box text, writes brackets into
 * a temporary folder, and checks at teardown that every window was closed and the wait-cursor
 * calls balanced. Hooks such as `m_onLoaded`, `m_mapForDisplay`, `m_pseudoHdrStep` and
 * `m_alignStep` let tests watch or replace single steps.
 */
#include <gtest/gtest.h>

#include "BracketFixtures.h"
#include "TempDir.h"
#include "create/core/CreateWorkflow.h"
#include "create/core/SourceLoader.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ProgressPulse.h"

namespace {

// Records what the run shows; Cancel is pressed at the given cancel check.
class FakeWindows : public ICreateWorkflowHost, public IProgressHost {
public:
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    // Only the cancelAt-th call returns true. The default of -1 is never reached.
    bool CheckCancel() override { return ++cancelChecks == cancelAt; }
    void PumpMessages() override { ++pumps; }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    // The expectation fails if a second window opens before the first is closed.
    IProgressHost& OpenProgressWindow(const std::string& title) override
    {
        EXPECT_FALSE(windowOpen);
        windowOpen = true;
        windows.push_back(title);
        return *this;
    }
    void CloseProgressWindow() override { windowOpen = false; }
    void ShowHelpPage(const std::string& page) override { pages.push_back(page); }

    int cancelAt = -1;
    int cancelChecks = 0;
    int pumps = 0;
    int waitDepth = 0;
    bool windowOpen = false;
    std::vector<std::string> windows, statuses, pages;
};

class CreateWorkflowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            messages.push_back(text);
            return int(IDOK);
        });
    }
    // A failed run must still have closed its progress window and ended every wait cursor.
    void TearDown() override
    {
        SetMessageBoxHandler(m_previous);
        EXPECT_FALSE(windows.windowOpen);
        EXPECT_EQ(windows.waitDepth, 0);
    }
    CreateRequest Request(const std::vector<std::string>& names, const std::vector<float>& evs)
    {
        CreateRequest request;
        for (const std::string& name : names)
            request.paths.push_back(dir.File(name));
        request.evs = evs;
        return request;
    }
    // Writes jpg-2.jpg, jpg0.jpg and jpg2.jpg through the camera curve at evs -2, 0 and 2.
    void WriteJpegBracket(int width = 96, int height = 48)
    {
        for (int ev : {-2, 0, 2})
            ASSERT_TRUE(bracket::WriteCameraJpeg(dir.File("jpg" + std::to_string(ev) + ".jpg"), width, height, ev));
    }

    TempDir dir;
    FakeWindows windows;
    std::vector<std::string> messages;
    CHdrImage image;
    MessageBoxHandler m_previous;
};

// One picture with singleImage takes the pseudo-HDR route even when align is set. Two pictures
// with align take the align route even when single is set. The save path gains "_fhdr" before the
// last extension, but a dot in a folder name is not taken as one.
TEST(CreateRoute, ChoiceByCountSingleImageAndAlign)
{
    const struct {
        std::size_t count;
        bool single, align;
        CreateRoute route;
    } cases[] = {
        {1, true, true, CreateRoute::PseudoHdr},  {1, true, false, CreateRoute::PseudoHdr},
        {1, false, true, CreateRoute::Direct},    {2, true, true, CreateRoute::Align},
        {2, false, true, CreateRoute::Align},     {3, false, false, CreateRoute::Direct},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseCreateRoute(c.count, c.single, c.align), c.route) << c.count << c.single << c.align;
    EXPECT_EQ(DirectWeighting(2), 0);
    EXPECT_EQ(DirectWeighting(1), 1);
    EXPECT_EQ(PseudoHdrSavePath("/a.b/photo.jpg"), "/a.b/photo_fhdr.jpg");
    EXPECT_EQ(PseudoHdrSavePath("/p/a.b.c.jpg"), "/p/a.b.c_fhdr.jpg");
    EXPECT_EQ(PseudoHdrSavePath("/a.b/noext"), "/a.b/noext");
    EXPECT_EQ(PseudoHdrSavePath("noext"), "noext");
}

// When every source is 16-bit, response 0 becomes 1 and response 2 is kept. As soon as one 8-bit
// source is present, 0 stays 0.
TEST(CreateRoute, LinearSourcesGetTheLinearResponse)
{
    SourceExposureList list;
    for (bool is16 : {true, true}) {
        list.push_back(std::make_unique<SourceExposure>());
        list.back()->is16Bit = is16;
    }
    EXPECT_EQ(EffectiveResponse(list, 0), 1);
    EXPECT_EQ(EffectiveResponse(list, 2), 2);
    list.back()->is16Bit = false;  // a mixed list keeps its choice
    EXPECT_EQ(EffectiveResponse(list, 0), 0);
}

// On the direct route, weighting 2 falls back to 0 and response 1 falls back to 0. The merge must
// match the scene's relative light within 4%.
TEST_F(CreateWorkflowTest, CameraCurveJpegsMergeBackToTheScenesRelativeLight)
{
    WriteJpegBracket();
    CreateRequest request = Request({"jpg-2.jpg", "jpg0.jpg", "jpg2.jpg"}, {-2, 0, 2});
    request.weighting = 2;  // no custom curve on the direct route
    request.response = 1;   // ignored there
    CCreateWorkflow workflow(windows);
    const CreateResult result = workflow.Run(request, image);
    EXPECT_EQ(result.outcome, CreateOutcome::Merged);
    EXPECT_EQ(result.route, CreateRoute::Direct);
    EXPECT_EQ(result.weighting, 0);
    EXPECT_EQ(result.response, 0);
    ASSERT_EQ(image.GetWidth(), 96);
    EXPECT_LT(bracket::WorstRelativeError(image), 0.04);
    EXPECT_EQ(windows.windows, (std::vector<std::string>{"Loading LDR files", "Creating HDR Image"}));
    EXPECT_EQ(windows.statuses.back(), "Mapping for Display. It may take some time.");
    EXPECT_EQ(image.GetHistogram().size(), 255u);
    EXPECT_TRUE(messages.empty());
}

// The display made while "Mapping for Display" is up is mapped over the merge's own range,
// not the one the picture held before (the document's last picture).
TEST_F(CreateWorkflowTest, TheMergesDisplayIsMappedOverItsOwnRange)
{
    WriteJpegBracket();
    image.SetDisplayRange(50.0f, 60.0f);
    std::pair<float, float> mappedOver{-1.0f, -1.0f};
    CCreateWorkflow workflow(windows);
    workflow.m_mapForDisplay = [&] { mappedOver = {image.GetDisplayMinimum(), image.GetDisplayMaximum()}; };
    ASSERT_EQ(workflow.Run(Request({"jpg-2.jpg", "jpg0.jpg", "jpg2.jpg"}, {-2, 0, 2}), image).outcome,
              CreateOutcome::Merged);
    EXPECT_EQ(mappedOver, std::make_pair(image.GetDisplayMinimum(), image.GetDisplayMaximum()));
    EXPECT_NE(mappedOver, std::make_pair(50.0f, 60.0f));
}

// Mapping a big merge for display is long work under the progress window: its bands pulse.
TEST_F(CreateWorkflowTest, TheDisplayIsMappedWhereItsBandsPulse)
{
    WriteJpegBracket();
    bool bandsPulsed = false;
    CCreateWorkflow workflow(windows);
    // The hook reads PulseBandsWanted during mapping. After the run it must be false again.
    workflow.m_mapForDisplay = [&] { bandsPulsed = PulseBandsWanted(); };
    ASSERT_EQ(workflow.Run(Request({"jpg-2.jpg", "jpg0.jpg", "jpg2.jpg"}, {-2, 0, 2}), image).outcome,
              CreateOutcome::Merged);
    EXPECT_TRUE(bandsPulsed);
    EXPECT_FALSE(PulseBandsWanted()) << "and only there";
}

// The merge itself pulses through the progress window too, and the sources' memory has gone back
// before the display takes its own.
TEST_F(CreateWorkflowTest, TheMergePulsesAndFreesTheSourcesBeforeTheDisplay)
{
    // The band length of 5 is set only for this run. The pump count must rise between loading and
    // mapping, and the loaded list must be empty by the time mapping runs. The value 99 would mean
    // the load hook never ran.
    WriteJpegBracket();
    const SourceExposureList* sources = nullptr;
    int pumpsLoaded = 0, pumpsMapping = 0;
    std::size_t sourcesMapping = 0;
    CCreateWorkflow workflow(windows);
    workflow.m_onLoaded = [&](const SourceExposureList& loaded) {
        sources = &loaded;
        pumpsLoaded = windows.pumps;
    };
    workflow.m_mapForDisplay = [&] {
        pumpsMapping = windows.pumps;
        sourcesMapping = sources ? sources->size() : 99;
    };
    SetPulseBandLengthForTests(5);
    const CreateOutcome outcome = workflow.Run(Request({"jpg-2.jpg", "jpg0.jpg", "jpg2.jpg"}, {-2, 0, 2}), image).outcome;
    SetPulseBandLengthForTests(0);
    ASSERT_EQ(outcome, CreateOutcome::Merged);
    EXPECT_GT(pumpsMapping, pumpsLoaded);
    EXPECT_EQ(sourcesMapping, 0u);
}

// The Radiance sources are all 16-bit, so the response becomes linear (1), and the merge must hold
// within 2%.
TEST_F(CreateWorkflowTest, RadianceBracketsMergeBackToLinearLight)
{
    for (int ev : {-2, 0, 2})
        ASSERT_TRUE(bracket::WriteLinearRadiance(dir.File("lin" + std::to_string(ev) + ".hdr"), 64, 32, ev));
    CCreateWorkflow workflow(windows);
    const CreateResult result = workflow.Run(Request({"lin-2.hdr", "lin0.hdr", "lin2.hdr"}, {-2, 0, 2}), image);
    EXPECT_EQ(result.outcome, CreateOutcome::Merged);
    EXPECT_EQ(result.response, 1);
    EXPECT_LT(bracket::WorstRelativeError(image), 0.02);
}

// The missing second file stops the run before the load hook. Its path and the reason are shown,
// followed by the index help page, and the image stays empty.
TEST_F(CreateWorkflowTest, AnUnreadableSourceStopsWithItsNameAndNothingMerged)
{
    WriteJpegBracket();
    CCreateWorkflow workflow(windows);
    bool routeRan = false;
    workflow.m_onLoaded = [&routeRan](const SourceExposureList&) { routeRan = true; };
    const CreateResult result = workflow.Run(Request({"jpg0.jpg", "missing.jpg"}, {0, 1}), image);
    EXPECT_EQ(result.outcome, CreateOutcome::LoadFailed);
    EXPECT_FALSE(routeRan);
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot read file!\n" + dir.File("missing.jpg") + "\nthe file does not exist"});
    EXPECT_EQ(windows.pages, std::vector<std::string>{"index.htm"});
    EXPECT_FALSE(image.HasData());
}

// The second check returns true, so loading stops there. The run ends with exactly 2 checks and
// shows no message and no help page.
TEST_F(CreateWorkflowTest, CancelIsSeenAfterEveryRadianceSource)
{
    for (const char* name : {"a.hdr", "b.hdr", "c.hdr"})
        ASSERT_TRUE(bracket::WriteLinearRadiance(dir.File(name), 16, 8, 0));
    windows.cancelAt = 2;
    CCreateWorkflow workflow(windows);
    const CreateResult result = workflow.Run(Request({"a.hdr", "b.hdr", "c.hdr"}, {-1, 0, 1}), image);
    EXPECT_EQ(result.outcome, CreateOutcome::LoadCancelled);
    EXPECT_EQ(windows.cancelChecks, 2);
    EXPECT_TRUE(windows.pages.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(image.HasData());
}

// The hook gets the loaded record, 96 * 48 * 3 = 13824 bytes, together with the "_fhdr" save path.
// The tonemap2 help page is shown before the index one.
TEST_F(CreateWorkflowTest, PseudoHdrRouteLendsTheRecordAndMergesNothing)
{
    WriteJpegBracket();
    CreateRequest request = Request({"jpg0.jpg"}, {0});
    request.singleImage = true;
    CCreateWorkflow workflow(windows);
    std::string savePath;
    std::size_t pixels = 0;
    workflow.m_pseudoHdrStep = [&](SourceExposure& record, const std::string& path) {
        savePath = path;
        pixels = record.pixels8.size();
    };
    EXPECT_EQ(workflow.Run(request, image).outcome, CreateOutcome::PseudoHdr);
    EXPECT_EQ(savePath, dir.File("jpg0_fhdr.jpg"));
    EXPECT_EQ(pixels, 96u * 48u * 3u);
    EXPECT_EQ(windows.pages, (std::vector<std::string>{"tonemap2.htm", "index.htm"}));
    EXPECT_FALSE(image.HasData());
}

// The first step returns false, which ends the run as AlignCancelled with align.htm shown first.
// The second step sets weighting to 0, and that value is carried into the result.
TEST_F(CreateWorkflowTest, AlignStepSeesTheChoicesAndTablesAndMayCancel)
{
    WriteJpegBracket();
    CreateRequest request = Request({"jpg-2.jpg", "jpg0.jpg"}, {-2, 0});
    request.align = true;
    request.weighting = 1;
    CCreateWorkflow workflow(windows);
    workflow.m_alignStep = [](AlignStepContext& context) {
        EXPECT_EQ(context.sources.size(), 2u);
        EXPECT_EQ(context.weighting, 1);
        EXPECT_EQ(context.weightingTable.size(), CCreateWorkflow::kCurveTableSize);
        EXPECT_EQ(context.responseTable.size(), CCreateWorkflow::kCurveTableSize);
        return false;
    };
    const CreateResult cancelled = workflow.Run(request, image);
    EXPECT_EQ(cancelled.outcome, CreateOutcome::AlignCancelled);
    EXPECT_FALSE(image.HasData());
    EXPECT_EQ(windows.pages.front(), "align.htm");

    workflow.m_alignStep = [](AlignStepContext& context) {
        context.weighting = 0;  // as the HDR Options dialog may change them
        return true;
    };
    const CreateResult merged = workflow.Run(request, image);
    EXPECT_EQ(merged.outcome, CreateOutcome::Merged);
    EXPECT_EQ(merged.route, CreateRoute::Align);
    EXPECT_EQ(merged.weighting, 0);
}

TEST_F(CreateWorkflowTest, OneBitAndPaletteSourcesAreExpandedAndMerge)
{
    // Both pictures are 16 x 8, so the 1-bit PNG and the JPEG share a size. The loader must expand
    // the palette source to 16 * 8 * 3 = 384 RGB bytes before the merge.
    WriteJpegBracket(16, 8);
    CBitmapImage bits;
    ASSERT_EQ(bits.Create(16, 8, 1), 0);
    bits.SetPaletteCount(2);
    bits.GetPalette()[1] = {200, 200, 200, 0};
    std::fill(bits.GetPixels(), bits.GetPixels() + CBitmapImage::GetBufferSize(16, 8, 1), std::uint8_t(0x0F));
    ASSERT_EQ(bits.Save(dir.File("bits.png")), 0);
    std::string error;
    const auto record = LoadSourceExposure(dir.File("bits.png"), 0.0f, error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->pixels8.size(), 16u * 8u * 3u);
    CCreateWorkflow workflow(windows);
    EXPECT_EQ(workflow.Run(Request({"bits.png", "jpg0.jpg"}, {0, 1}), image).outcome, CreateOutcome::Merged);
    EXPECT_EQ(image.GetWidth(), 16);
}

}  // namespace
