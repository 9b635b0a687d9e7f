/*
 * Runs RunBatch over folders of set and item files, listed by ListBatchItems. A scripted FakeHost
 * checks the done and failed counts, what Auto Remove deletes or keeps, and when a cancel takes
 * effect. CEngineBatchHost checks that outputs match a direct engine render and that missing sets
 * and damaged items fail with a reason. Outputs are named after the set and the item's place in
 * the whole listing, so the host scripts refer to them by those names.
 */
#include "tonemap/batch/BatchRun.h"

#include "image/BitmapImage.h"
#include "tonemap/batch/BatchSource.h"
#include "tonemap/batch/EngineBatchHost.h"

#include "BatchFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {
// Loads, renders and saves by a script: items named in failLoad or emptySave misbehave.
class FakeHost : public IBatchRunHost {
public:
    // Matches by file name only, so failLoad holds names such as "A.bc1" and not full paths.
    bool LoadItem(const std::string& itemPath, std::string& reason) override
    {
        log.push_back("load " + fs::path(itemPath).filename().string());
        if (failLoad.count(fs::path(itemPath).filename().string())) {
            reason = "damaged";
            return false;
        }
        return true;
    }
    // Rendering only counts, and Cancelled reads that count, so a cancel becomes visible right
    // after the chosen render.
    bool RenderFinal(std::string&) override
    {
        ++renders;
        return true;
    }
    bool SaveResult(const std::string& outputPath, std::string& reason) override
    {
        const std::string name = fs::path(outputPath).filename().string();
        log.push_back("save " + name);
        if (failSave.count(name)) {
            reason = "cannot write";
            return false;
        }
        // An emptySave name still reports success but leaves a zero-byte output.
        WriteFileText(outputPath, emptySave.count(name) ? "" : "picture");
        return true;
    }
    // -1 turns cancelling off; N makes every check after the Nth render answer true.
    bool Cancelled() override { return cancelAfterRenders >= 0 && renders >= cancelAfterRenders; }

    std::set<std::string> failLoad, failSave, emptySave;
    int renders = 0;
    int cancelAfterRenders = -1;
    std::vector<std::string> log;
};
}  // namespace

TEST(BatchRun, FailuresAreCountedAndKeptAndTheRunGoesOn)
{
    TempDir dir;
    // Outputs are numbered across the listing: A.bc1 is 1, A.bc2 2, B.bc1 3, C.bc1 4, D.bc1 5.
    // That is why failSave names B_3.png and emptySave names C_4.png.
    TouchFiles(dir, {"A.batch", "A.krv", "A.bc1", "A.bc2", "B.batch", "B.bc1", "C.batch", "C.bc1", "D.batch", "D.bc1"});
    FakeHost host;
    host.failLoad = {"A.bc1"};
    host.failSave = {"B_3.png"};
    host.emptySave = {"C_4.png"};
    const BatchRunResult result = RunBatch(ListBatchItems(dir.Path()), {"png", true}, host);
    // C counts as done even though its output is empty, yet C.bc1 is not removed. The two failures
    // are A.bc1's load and B's save.
    EXPECT_EQ(result.done, 3);
    EXPECT_EQ(result.failed, 2);
    EXPECT_FALSE(result.cancelled);
    // A.bc2 went, but A keeps its set files for the failed A.bc1; B failed; C's output is empty;
    // D's last item went, and its set with it.
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"A.batch", "A.bc1", "A.krv", "A_2.png", "B.batch", "B.bc1",
                                                    "C.batch", "C.bc1", "C_4.png", "D_5.png"}));
}

TEST(BatchRun, WithoutAutoRemoveEverythingStays)
{
    TempDir dir;
    TouchFiles(dir, {"A.batch", "A.bc1"});
    FakeHost host;
    EXPECT_EQ(RunBatch(ListBatchItems(dir.Path()), {"jpg", false}, host).done, 1);
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"A.batch", "A.bc1", "A_1.jpg"}));
    // Only outputs with the given extension are found, so the same folder gives nothing for "png".
    EXPECT_EQ(ExistingBatchOutputs(ListBatchItems(dir.Path()), "jpg"), std::vector<std::string>{dir.File("A_1.jpg")});
    EXPECT_TRUE(ExistingBatchOutputs(ListBatchItems(dir.Path()), "png").empty());
}

TEST(BatchRun, CancelStopsAfterTheStepInProgress)
{
    TempDir dir;
    TouchFiles(dir, {"A.batch", "A.bc1", "A.bc2", "A.bc3"});
    FakeHost host;
    host.cancelAfterRenders = 2;  // pressed during the second render
    const BatchRunResult result = RunBatch(ListBatchItems(dir.Path()), {"jpg", true}, host);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.done, 1);
    EXPECT_EQ(result.failed, 0);
    // The second item is loaded and rendered, but the cancel is seen after that render and before
    // its save, so nothing is saved for it and the third item is never loaded.
    EXPECT_EQ(host.log, (std::vector<std::string>{"load A.bc1", "save A_1.jpg", "load A.bc2"}));
    // Under Auto Remove only A.bc1, whose output was saved, is gone; A.bc2, loaded but not saved,
    // stays.
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"A.batch", "A.bc2", "A.bc3", "A_1.jpg"}));
}

// An HDR set "S" in the folder, with the engine that wrote it for writing items.
struct HdrSet {
    // author keeps a pointer to source, so an HdrSet must stay where it was built and must not be
    // copied or moved. written reports whether WriteBatchSet succeeded.
    HdrSet(const TempDir& dir, int width, int height)
    {
        FillTestHdr(source, width, height);
        author.m_pSourceHdr = &source;
        written = WriteBatchSet(author, dir.File("S.batch"));
    }
    CHdrImage source;
    CToneMapEngine author;
    CBitmapImage preview;
    bool written = false;
};

// The run renders what a direct render of the set's source with the item's settings gives.
TEST(BatchRun, OutputsHaveThePixelsOfADirectRender)
{
    TempDir dir;
    HdrSet set(dir, 48, 20);
    ASSERT_TRUE(set.written);
    CToneMapEngine& author = set.author;
    ASSERT_EQ(set.preview.Create(48, 20, 24), 0);
    const int methods[] = {METHOD_EYE_CATCHING, METHOD_SMOOTH_COMPRESSOR};
    // Each item moves m_dRow2 away from its method's defaults and uses Kelvin index 0 or 3, so
    // each output depends on the captured settings. NextBatchItemPath gives S.bc1 and then S.bc2
    // because the first file exists before the second call.
    for (int i = 0; i < 2; ++i) {
        author.m_nMethod = methods[i];
        author.SetMethodDefaults(methods[i]);
        author.LoadSliderValues();
        author.m_dRow2 += 0.1;
        author.StoreSliderValues();
        author.m_nKelvinIndex = 3 * i;
        ASSERT_TRUE(WriteBatchItemFile(NextBatchItemPath(dir.File("S")), CaptureBatchItem(author, set.preview)));
    }

    CEngineBatchHost host;
    const BatchRunResult result = RunBatch(ListBatchItems(dir.Path()), {"png", false}, host);
    ASSERT_EQ(result.done, 2);
    // Puts the author back in item i+1's method and Kelvin index and renders directly. The saved
    // PNG must match all 48*20*3 bytes of that 24-bit result.
    for (int i = 0; i < 2; ++i) {
        author.m_nMethod = methods[i];
        author.LoadSliderValues();
        author.m_nKelvinIndex = 3 * i;
        ASSERT_TRUE(author.RunToneMapping(RENDER_FINAL));
        CBitmapImage saved;
        ASSERT_EQ(saved.Load(dir.File("S_" + std::to_string(i + 1) + ".png")), 0);
        ASSERT_EQ(saved.GetWidth(), 48);
        EXPECT_TRUE(std::equal(saved.GetPixels(), saved.GetPixels() + 48 * 20 * 3, author.m_result.GetPixels()))
            << "item " << i + 1;
    }
}

TEST(BatchRun, EngineHostFailsMissingSetsAndDamagedItems)
{
    TempDir dir;
    HdrSet set(dir, 16, 8);
    ASSERT_TRUE(set.written);
    const BatchItemRecord item = CaptureBatchItem(set.author, set.preview);
    ASSERT_TRUE(WriteBatchItemFile(dir.File("S.bc1"), item));
    WriteFileText(dir.File("S.bc2"), "damaged");
    ASSERT_TRUE(WriteBatchItemFile(dir.File("T.bc1"), item));  // no T.batch
    ASSERT_TRUE(WriteBatchItemFile(dir.File("U.bc1"), item));
    // U.batch is read as a set whose source is a separate file; with no U.krv beside it, loading
    // U.bc1 fails.
    WriteFileText(dir.File("U.batch"), std::string("\0\0\0\0\x01x", 6));  // no U.krv

    struct Recorder : CEngineBatchHost {
        void ItemFinished(const BatchItemOutcome& outcome) override { outcomes.push_back(outcome); }
        std::vector<BatchItemOutcome> outcomes;
    } host;
    // Listing order is S.bc1, S.bc2, T.bc1, U.bc1, so only the first outcome succeeds and the
    // other three carry reasons.
    const BatchRunResult result = RunBatch(ListBatchItems(dir.Path()), {"jpg", true}, host);
    EXPECT_EQ(result.done, 1);
    EXPECT_EQ(result.failed, 3);
    ASSERT_EQ(host.outcomes.size(), 4u);
    EXPECT_TRUE(host.outcomes[0].ok);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(host.outcomes[i].ok);
        EXPECT_FALSE(host.outcomes[i].reason.empty());
    }
    // S.bc2 failed and stays, so S.batch stays with it; Auto Remove deletes only S.bc1, whose
    // output was saved.
    EXPECT_TRUE(fs::exists(dir.File("S.bc2")));
    EXPECT_TRUE(fs::exists(dir.File("S.batch")));
    EXPECT_FALSE(fs::exists(dir.File("S.bc1")));
}

// Cancel pressed while the engine renders drops that render: nothing is saved.
TEST(BatchRun, EngineHostSeesCancelInsideTheRender)
{
    TempDir dir;
    HdrSet set(dir, 32, 16);
    ASSERT_TRUE(WriteBatchItemFile(dir.File("S.bc1"), CaptureBatchItem(set.author, set.preview)));
    CEngineBatchHost host;
    std::string reason;
    ASSERT_TRUE(host.LoadItem(dir.File("S.bc1"), reason)) << reason;
    // The cancel test is consulted inside the render, which fails with the reason "cancelled".
    host.SetCancelTest([] { return true; });
    EXPECT_FALSE(host.RenderFinal(reason));
    EXPECT_EQ(reason, "cancelled");
    // With the test cleared, the same loaded item renders again, so a cancelled render does not
    // unload it.
    host.SetCancelTest({});
    EXPECT_TRUE(host.RenderFinal(reason));
}
