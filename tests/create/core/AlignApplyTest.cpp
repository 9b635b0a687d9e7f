/*
 * Tests CAlignEngine's apply stage against a FakeAlignHost, which records titles and statuses and
 * can report cancellation after a set number of checks. ApplyAlignment8/16 rewrite the second
 * record's pixels in place from its offset, angle, centre and pins. MakeQuickCopies cuts
 * view-sized windows of that aligned result. ApplyAll works through the whole list and softens
 * masks. Rig builds the two-record list whose second entry is moved. AnswerMessages replaces the
 * global message box handler so abort questions are answered and recorded. The tests also check
 * that an aborted run leaves the records unchanged and that results do not depend on the worker
 * thread count.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AlignFixtures.h"
#include "create/core/AlignEngine.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Parallel.h"

namespace {

struct Rig {
    FakeAlignHost host;
    SourceExposureList list;
    CAlignEngine engine{host};

    // The first picture is the reference. The second gets ev 1 and a path whose file name appears
    // in progress titles, such as "Processing: bright.jpg".
    Rig(std::unique_ptr<SourceExposure> reference, std::unique_ptr<SourceExposure> other)
    {
        list.push_back(std::move(reference));
        list.push_back(std::move(other));
        list[1]->ev = 1.0f;
        list[1]->path = "/photos/bright.jpg";
        EXPECT_TRUE(engine.SetSources(&list));
        engine.SetViewSize(120, 90);
    }
    SourceExposure& Other() { return *list[1]; }
};

class AnswerMessages {
public:
    explicit AnswerMessages(int answer)
    {
        // Every question is recorded and given the same answer. The replaced handler is kept so
        // the destructor can put it back and later tests see the earlier behaviour.
        m_previous = SetMessageBoxHandler([this, answer](const std::string& text, unsigned) {
            texts.push_back(text);
            return answer;
        });
    }
    ~AnswerMessages() { SetMessageBoxHandler(m_previous); }
    std::vector<std::string> texts;

private:
    MessageBoxHandler m_previous;
};

// Largest channel difference over the pixels at least margin away from the border.
int InteriorDifference(const SourceExposure& a, const SourceExposure& b, int margin)
{
    // Indexes both pictures with a's width and height as interleaved 3-byte RGB, so b must be at
    // least as large as a.
    int worst = 0;
    for (int y = margin; y < a.height - margin; ++y)
        for (int x = margin; x < a.width - margin; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (std::size_t(y) * a.width + x) * 3 + c;
                worst = std::max(worst, std::abs(int(a.pixels8[i]) - int(b.pixels8[i])));
            }
    return worst;
}

}  // namespace

TEST(AlignApply, WholeShiftCopiesPixelsAndCentresASmallerPicture)
{
    Rig rig(ScenePicture(40, 30), ScenePicture(36, 24));
    rig.Other().offsetX = 3;
    rig.Other().offsetY = -2;
    const std::vector<std::uint8_t> before = rig.Other().pixels8;
    // 1 means the apply finished. The 36x24 picture comes back at the reference's 40x30.
    ASSERT_EQ(1, rig.engine.ApplyAlignment8(rig.list[0].get(), &rig.Other(), false));
    ASSERT_EQ(40, rig.Other().width);
    ASSERT_EQ(30, rig.Other().height);
    // Output (x, y) takes source (x - 2 - 3, y - 3 + 2), clamped to the source.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The -2 and -3 centre 36x24 in 40x30, using (40-36)/2 and (30-24)/2. For output
            // (0,0), sx = clamp(-5) = 0 and sy = clamp(-1) = 0, so the corner repeats the source's
            // first pixel.
            const int sx = std::clamp(x - 2 - 3, 0, 35), sy = std::clamp(y - 3 + 2, 0, 23);
            ASSERT_EQ(0, std::memcmp(&rig.Other().pixels8[(y * 40 + x) * 3], &before[(sy * 36 + sx) * 3], 3))
                << x << "," << y;
        }
    // Exactly one progress title is shown. Every window and wait the apply opened is closed again,
    // leaving both counters at 0.
    EXPECT_EQ(std::vector<std::string>{"Processing: bright.jpg"}, rig.host.titles);
    EXPECT_EQ(0, rig.host.openWindows);
    EXPECT_EQ(0, rig.host.waitDepth);
}

TEST(AlignApply, RotationAndShiftAreUndone)
{
    for (bool sixteenBit : {false, true}) {
        // The second scene is drawn moved by (4,-3) and turned 0.8. Giving the record the same
        // offsets and angle lets the apply undo both.
        Rig rig(ScenePicture(200, 160), ScenePicture(200, 160, {4.0, -3.0, 0.8}, sixteenBit));
        rig.Other().offsetX = 4;
        rig.Other().offsetY = -3;
        rig.Other().angle = 0.8f;
        ASSERT_EQ(1, sixteenBit ? rig.engine.ApplyAlignment16(rig.list[0].get(), &rig.Other(), false)
                                : rig.engine.ApplyAlignment8(rig.list[0].get(), &rig.Other(), false));
        if (sixteenBit) {
            // 16-bit results are rounded to 8 bits by (v + 128) / 257, so one comparison covers
            // both depths. For example, 65535 gives 255 and 32896 gives 128.
            rig.Other().pixels8.resize(rig.Other().pixels16.size());
            for (std::size_t i = 0; i < rig.Other().pixels16.size(); ++i)
                rig.Other().pixels8[i] = std::uint8_t((rig.Other().pixels16[i] + 128) / 257);
        }
        // Pixels within 8 of the border are skipped, and interpolation may differ from the
        // reference by up to 3 levels.
        EXPECT_LE(InteriorDifference(*rig.list[0], rig.Other(), 8), 3) << sixteenBit;
    }
}

TEST(AlignApply, OnePinActsLikeItsShift)
{
    Rig pinned(ScenePicture(60, 40), ScenePicture(60, 40, {2.0, 5.0}));
    Rig shifted(ScenePicture(60, 40), ScenePicture(60, 40, {2.0, 5.0}));
    // A single pin whose last two values equal the shift (2, 5) must give output byte-identical to
    // a plain offset of (2, 5).
    pinned.Other().pins.Add(10, 10, 2, 5);
    shifted.Other().offsetX = 2;
    shifted.Other().offsetY = 5;
    ASSERT_EQ(1, pinned.engine.ApplyAlignment8(pinned.list[0].get(), &pinned.Other(), false));
    ASSERT_EQ(1, shifted.engine.ApplyAlignment8(shifted.list[0].get(), &shifted.Other(), false));
    EXPECT_EQ(shifted.Other().pixels8, pinned.Other().pixels8);
    // The pinned apply reports its warp status once; the shifted rig is not checked for it.
    EXPECT_EQ(std::vector<std::string>{"Warping Image...it takes time"}, pinned.host.statuses);
}

TEST(AlignApply, ResultDoesNotDependOnTheThreadCount)
{
    std::vector<std::uint8_t> results[2];
    for (int run = 0; run < 2; ++run) {
        // Rows split over 1 and then 5 worker threads must produce byte-identical pixels.
        SetWorkerThreadCount(run == 0 ? 1 : 5);
        Rig rig(ScenePicture(150, 230), ScenePicture(150, 230, {1.0, 2.0, -1.3}));
        rig.Other().angle = -1.3f;
        rig.Other().centreX = 17;
        rig.Other().pins.Add(40, 50, 1, 2);
        rig.Other().pins.Add(120, 200, -2, 1);
        ASSERT_EQ(1, rig.engine.ApplyAlignment8(rig.list[0].get(), &rig.Other(), false));
        results[run] = rig.Other().pixels8;
    }
    // The count is set to 0 after the loop so later tests do not run with 5 threads.
    SetWorkerThreadCount(0);
    EXPECT_EQ(results[0], results[1]);
}

TEST(AlignApply, AbortingApplyAllLeavesEveryRecordAsItWas)
{
    AnswerMessages yes(IDYES);
    FakeAlignHost host;
    CAlignEngine engine(host);
    SourceExposureList list;
    for (float ev : {0.0f, 1.0f, 2.0f})
        list.push_back(ScenePicture(50, 250, {1.0, 1.0}, false, ev));
    ASSERT_TRUE(engine.SetSources(&list));
    for (auto& record : list)
        record->offsetX = 1;
    // Record 2 is shrunk to 40 wide with a matching 40*250*3 buffer. If its width is still 40
    // after the abort, it was never replaced.
    list[2]->width = 40;  // a different size shows whether it was replaced
    list[2]->pixels8.resize(40 * 250 * 3);
    const auto first = list[1]->pixels8, second = list[2]->pixels8;
    host.cancelAfterChecks = 4;  // the second picture is cancelled in its rows
    // Answering Yes to the single abort question makes ApplyAll return false, and no record's
    // pixels change, including a record processed before the cancel.
    EXPECT_FALSE(engine.ApplyAll());
    EXPECT_EQ(first, list[1]->pixels8);
    EXPECT_EQ(second, list[2]->pixels8);
    EXPECT_EQ(40, list[2]->width);
    EXPECT_EQ(std::vector<std::string>{"Abort Exporting?\nDo you want to abort the Export?"}, yes.texts);

    // -1 turns cancelling off. The same engine then applies both records, so record 2 returns to
    // width 50 and record 1's pixels change.
    host.cancelAfterChecks = -1;
    EXPECT_TRUE(engine.ApplyAll());
    EXPECT_EQ(50, list[2]->width);
    EXPECT_NE(first, list[1]->pixels8);
}

TEST(AlignApply, DecliningTheAbortQuestionCarriesOn)
{
    AnswerMessages no(IDNO);
    Rig rig(ScenePicture(30, 250), ScenePicture(30, 250));
    // 0 makes every check ask about aborting. Each question is answered No, so the apply goes on
    // and still returns 1.
    rig.host.cancelAfterChecks = 0;
    EXPECT_EQ(1, rig.engine.ApplyAlignment8(rig.list[0].get(), &rig.Other(), false));
    // Rows 0, 100 and 200, even when the other threads finish the rows while a question is open.
    EXPECT_EQ(3u, no.texts.size());
}

TEST(AlignApply, QuickCopiesAreWindowsOfTheFullApply)
{
    for (bool sixteenBit : {false, true}) {
        Rig rig(ScenePicture(90, 70, {}, sixteenBit), ScenePicture(90, 70, {2.0, 1.0, 0.5}, sixteenBit));
        rig.Other().offsetX = 2;
        rig.Other().offsetY = 1;
        rig.Other().angle = 0.5f;
        // One painted mask pixel at (45,35), the picture's centre, lets the copy's mask window and
        // its softening be traced.
        rig.Other().mask.assign(90 * 70, 0);
        rig.Other().mask[35 * 90 + 45] = 255;
        // With 30x20 copies, this view position places the window at (40,20), as worked out below.
        rig.engine.m_nViewX = 10;
        rig.engine.m_nViewY = -5;
        SourceExposureList copies;
        // 1 means every record got a copy, the reference's first.
        ASSERT_EQ(1, rig.engine.MakeQuickCopies(copies, 30, 20));
        ASSERT_EQ(2u, copies.size());
        const SourceExposure& copy = *copies[1];
        EXPECT_EQ(30, copy.width);
        EXPECT_EQ(0.5f, copy.angle);
        EXPECT_EQ(rig.Other().factor, copy.factor);
        EXPECT_TRUE(copies[0]->reference);
        EXPECT_EQ("Quick Processing: bright.jpg", rig.host.titles.back());

        // The window starts at (10 - 15 + 45, -5 - 10 + 35) = (40, 20) of the aligned picture.
        ASSERT_EQ(1, sixteenBit ? rig.engine.ApplyAlignment16(rig.list[0].get(), &rig.Other(), false)
                                : rig.engine.ApplyAlignment8(rig.list[0].get(), &rig.Other(), false));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t in = (std::size_t(y) * 30 + x) * 3 + c;
                    // The matching full-picture index is row y+20 and column x+40 of the 90-wide
                    // aligned result.
                    const std::size_t full = (std::size_t(y + 20) * 90 + x + 40) * 3 + c;
                    ASSERT_EQ(sixteenBit ? rig.Other().pixels16[full] : rig.Other().pixels8[full],
                              sixteenBit ? copy.pixels16[in] : copy.pixels8[in]);
                }
        // The mask comes along, softened around the painted pixel at (5, 15) of the copy.
        ASSERT_EQ(600u, copy.mask.size());
        // The mask is cut to 30*20 = 600 values. The painted pixel lands at (45-40, 35-20) =
        // (5,15), and softening lowers it below 255 and spreads it to (7,15).
        EXPECT_GT(copy.mask[15 * 30 + 5], 0);
        EXPECT_LT(copy.mask[15 * 30 + 5], 255);
        EXPECT_GT(copy.mask[15 * 30 + 7], 0);
        // The window's corner, far from the painted pixel, stays unmasked.
        EXPECT_EQ(0, copy.mask[0]);
        EXPECT_TRUE(copies[0]->mask.empty());
    }
}

TEST(AlignApply, AbortedQuickCopiesDropTheInterruptedCopy)
{
    AnswerMessages yes(IDYES);
    Rig rig(ScenePicture(30, 250), ScenePicture(30, 250));
    rig.host.cancelAfterChecks = 3;  // rows 0, 100 and 200 of the first copy pass
    SourceExposureList copies;
    // 0 means aborted. The copy being made when cancelled is dropped, leaving only the reference's
    // copy.
    EXPECT_EQ(0, rig.engine.MakeQuickCopies(copies, 30, 250));
    ASSERT_EQ(1u, copies.size());
    EXPECT_TRUE(copies[0]->reference);
}

TEST(AlignApply, ApplyAllSoftensMasks)
{
    Rig rig(ScenePicture(40, 40), ScenePicture(40, 40));
    rig.Other().mask.assign(1600, 0);
    // A single fully painted pixel at (20,20) shows the softening.
    rig.Other().mask[20 * 40 + 20] = 255;
    ASSERT_TRUE(rig.engine.ApplyAll());
    // After ApplyAll the centre is below 255 and the value has spread two pixels right, and the
    // last progress title names the mask stage.
    EXPECT_LT(rig.Other().mask[20 * 40 + 20], 255);
    EXPECT_GT(rig.Other().mask[20 * 40 + 22], 0);
    EXPECT_EQ("Anti-Ghosting Masks", rig.host.titles.back());
}
