/*
 * Tests the engine's search for the current picture's shift and rotation against the reference.
 * Both are 900 x 700 pictures of the synthetic scene. The reference is at ev 0, and the current
 * picture is at ev -1 with a known SceneTransform. OnTimer(1) runs the initial alignment over
 * every pair. OnAlignView refines the selected pair through the 480 x 360 view, and AlignmentCost
 * scores one candidate offset and angle. The rotation search runs only when `m_bRotation` is set.
 */
#include <gtest/gtest.h>

#include "AlignFixtures.h"
#include "create/core/AlignEngine.h"

namespace {

constexpr int kWidth = 900, kHeight = 700;

struct Rig {
    FakeAlignHost host;
    SourceExposureList list;
    CAlignEngine engine{host};

    // The reference has the smallest ev, so it is chosen as reference. Its path stays unset, and
    // only the current picture is named "/photos/dark.jpg" for the status text.
    explicit Rig(const SceneTransform& current, bool rotation = false)
    {
        list.push_back(ScenePicture(kWidth, kHeight, {}, false, 0.0f));
        list.push_back(ScenePicture(kWidth, kHeight, current, false, -1.0f));
        list.back()->path = "/photos/dark.jpg";
        EXPECT_TRUE(engine.SetSources(&list));
        engine.SetViewSize(480, 360);
        engine.m_bRotation = rotation;
    }
    SourceExposure& Current() { return *list[1]; }
};

}  // namespace

TEST(AlignSearch, InitialAlignmentFindsAShift)
{
    // The scene gain of 0.5 matches the ev -1 exposure (2^-1). The (0, 0) case checks that an
    // unshifted pair stays at zero.
    for (auto [dx, dy] : {std::pair{7, -4}, {-23, 31}, {0, 0}}) {
        Rig rig({double(dx), double(dy), 0.0, 0.5});
        rig.engine.OnTimer(1);
        EXPECT_EQ(dx, rig.Current().offsetX);
        EXPECT_EQ(dy, rig.Current().offsetY);
        EXPECT_EQ(0.0f, rig.Current().angle);
        // OnTimer has returned, so its progress window must be closed again. The last status names
        // the current picture's file.
        EXPECT_EQ(0, rig.host.openWindows);
        EXPECT_EQ("Initial Aligning images...", rig.host.titles.at(0));
        EXPECT_EQ("Aligning 3 dark.jpg", rig.host.statuses.back());
    }
}

// A third picture at ev 1 is added and the sources are set again. Each pair's offsets must land in
// its own record and not be overwritten by the next pair's search.
TEST(AlignSearch, InitialAlignmentKeepsEveryPairsResult)
{
    Rig rig({5.0, -3.0});
    rig.list.push_back(ScenePicture(kWidth, kHeight, {-9.0, 6.0}, false, 1.0f));
    ASSERT_TRUE(rig.engine.SetSources(&rig.list));
    rig.engine.OnTimer(1);
    EXPECT_EQ(5, rig.list[1]->offsetX);
    EXPECT_EQ(-3, rig.list[1]->offsetY);
    EXPECT_EQ(-9, rig.list[2]->offsetX);
    EXPECT_EQ(6, rig.list[2]->offsetY);
}

// With rotation enabled, the angle must come within 0.05 degrees of the truth, and the whole-pixel
// shift must still be exact.
TEST(AlignSearch, InitialAlignmentFindsAFractionalRotation)
{
    for (double angle : {0.4, -0.65}) {
        Rig rig({5.0, -3.0, angle, 0.5}, true);
        rig.engine.OnTimer(1);
        EXPECT_NEAR(angle, rig.Current().angle, 0.05);
        EXPECT_EQ(5, rig.Current().offsetX) << angle;
        EXPECT_EQ(-3, rig.Current().offsetY) << angle;
    }
}

// The search starts from x = 75, but the true x of 90 is beyond the limit. The y result of 6 is
// dropped too, so the offsets stay at the starting (75, 0).
TEST(AlignSearch, AShiftBeyondTheLimitOnOneAxisKeepsTheWholePair)
{
    // Searched from near the truth, the search finds it, but x lies beyond the limit.
    Rig rig({90.0, 6.0});
    rig.engine.SelectPair(&rig.Current());
    rig.engine.MoveView(0, 0);
    rig.engine.m_nOffsetX = 75;
    rig.engine.OnAlignView();
    EXPECT_EQ(75, rig.engine.m_nOffsetX);
    EXPECT_EQ(0, rig.engine.m_nOffsetY);
}

// One pixel off in either axis, the origin, and a 0.5-degree turn must all cost more than the true
// (6, 2).
TEST(AlignSearch, CostIsLowestAtTheTrueShift)
{
    Rig rig({6.0, 2.0});
    rig.engine.SelectPair(&rig.Current());
    rig.engine.m_bAutoBrightness = true;
    rig.engine.MoveView(0, 0);
    const double atTruth = rig.engine.AlignmentCost(6, 2, 0.0f);
    for (auto [x, y] : {std::pair{5, 2}, {7, 2}, {6, 1}, {6, 3}, {0, 0}})
        EXPECT_LT(atTruth, rig.engine.AlignmentCost(x, y, 0.0f)) << x << "," << y;
    EXPECT_LT(atTruth, rig.engine.AlignmentCost(6, 2, 0.5f));
}

// The pin 10 pixels from the view centre is in view and is replaced by a new pin at the centre
// (450, 350) holding the found shift (4, 4). The new pin sits at index 1. The far pin keeps its
// own offsets at index 0.
TEST(AlignSearch, AlignViewWithPinsReplacesThePinInView)
{
    Rig rig({4.0, 4.0});
    rig.engine.SelectPair(&rig.Current());
    rig.engine.MoveView(0, 0);
    rig.Current().pins.Add(kWidth / 2 + 10, kHeight / 2, 0, 0);  // in view
    rig.Current().pins.Add(10, 10, 1, 1);                        // far away
    rig.engine.OnAlignView();
    ASSERT_EQ(2, rig.Current().pins.GetCount());
    const Pin& added = rig.Current().pins[1];
    EXPECT_EQ(kWidth / 2, added.x);
    EXPECT_EQ(kHeight / 2, added.y);
    EXPECT_EQ(4, added.dx);
    EXPECT_EQ(4, added.dy);
    EXPECT_EQ(1, rig.Current().pins[0].dx);
}

// The evs are 2, -1, 1 and -1. The first -1, at index 1, becomes the reference, which leaves 3
// pair records. A null entry fails SetSources, as does a pixel buffer of 3 values where an 8 x 8
// picture needs 192.
TEST(AlignSearch, ReferenceIsTheFirstWithTheSmallestEv)
{
    FakeAlignHost host;
    CAlignEngine engine(host);
    SourceExposureList list;
    for (float ev : {2.0f, -1.0f, 1.0f, -1.0f})
        list.push_back(ScenePicture(8, 8, {}, false, ev));
    ASSERT_TRUE(engine.SetSources(&list));
    EXPECT_EQ(list[1].get(), engine.m_pReference);
    EXPECT_TRUE(list[1]->reference);
    EXPECT_EQ(3u, engine.GetPairRecords().size());

    list.push_back(nullptr);
    EXPECT_FALSE(engine.SetSources(&list));
    list.pop_back();
    list[2]->pixels8.resize(3);
    EXPECT_FALSE(engine.SetSources(&list));
}
