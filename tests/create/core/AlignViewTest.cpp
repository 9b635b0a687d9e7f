/*
 * Tests how the engine copies the view's crop of the reference into `m_referenceView`, and how
 * pins set and guard the offsets at the view centre. Views larger than the picture repeat its
 * border pixels, except 8-bit fast crops, which leave the outside black. Auto-brightness stretches
 * the crop's levels to the full range. Pins give the offsets at the view centre, and the offsets
 * can be edited only without pins or with a pin within reach.
 */
#include <gtest/gtest.h>

#include "AlignFixtures.h"
#include "create/core/AlignEngine.h"

namespace {

// A 4 x 3 picture whose pixel (x, y) holds 10 * (y * 4 + x) + channel.
std::unique_ptr<SourceExposure> Numbered(bool sixteenBit)
{
    auto s = std::make_unique<SourceExposure>();
    s->width = 4;
    s->height = 3;
    // The 16-bit values put the 8-bit number in the high byte. Both depths expect the same crop
    // values, so the crop holds 8-bit levels.
    s->is16Bit = sixteenBit;
    for (int p = 0; p < 12; ++p)
        for (int c = 0; c < 3; ++c) {
            if (sixteenBit)
                s->pixels16.push_back(std::uint16_t((10 * p + c) << 8 | 0x7f));
            else
                s->pixels8.push_back(std::uint8_t(10 * p + c));
        }
    return s;
}

// Reads the first channel of view pixel (x, y) from the crop, which is stored in rows of
// `m_nViewWidth` RGB triples.
int CropPixel(const CAlignEngine& engine, int x, int y)
{
    return engine.m_referenceView[(std::size_t(y) * engine.m_nViewWidth + x) * 3];
}

}  // namespace

TEST(AlignView, CropsRepeatTheBorderExceptFastEightBitOnes)
{
    for (bool sixteenBit : {false, true}) {
        FakeAlignHost host;
        CAlignEngine engine(host);
        SourceExposureList list;
        list.push_back(Numbered(sixteenBit));
        ASSERT_TRUE(engine.SetSources(&list));
        // A 6 x 5 view over a 4 x 3 picture starts at ((4 - 6) / 2, (3 - 5) / 2) = (-1, -1). View
        // (5, 4) therefore falls on picture (4, 3), which clamps to (3, 2) = 10 * (2 * 4 + 3) =
        // 110.
        engine.SetViewSize(6, 5);  // view centred on the picture: left = -1, top = -1
        engine.CopyViewCrops(list[0].get(), nullptr, false);
        EXPECT_EQ(0, CropPixel(engine, 0, 0));    // picture (0, 0) repeated
        EXPECT_EQ(50, CropPixel(engine, 2, 2));   // picture (1, 1)
        EXPECT_EQ(110, CropPixel(engine, 5, 4));  // picture (3, 2) repeated
        engine.CopyViewCrops(list[0].get(), nullptr, true);
        EXPECT_EQ(sixteenBit ? 110 : 0, CropPixel(engine, 5, 4));  // only 8-bit fast crops stay black outside
        EXPECT_EQ(50, CropPixel(engine, 2, 2));
    }
}

// The picture spans only levels 100 to 120. With auto-brightness the crop must reach both 0 and
// 255.
TEST(AlignView, AutoBrightnessStretchesTheCrop)
{
    FakeAlignHost host;
    CAlignEngine engine(host);
    SourceExposureList list;
    list.push_back(std::make_unique<SourceExposure>());
    SourceExposure& s = *list[0];
    s.width = 20;
    s.height = 10;
    for (int p = 0; p < 200; ++p)
        s.pixels8.insert(s.pixels8.end(), 3, std::uint8_t(100 + p % 21));  // levels 100..120
    ASSERT_TRUE(engine.SetSources(&list));
    engine.SetViewSize(20, 10);
    engine.m_bAutoBrightness = true;
    engine.CopyViewCrops(&s, nullptr, false);
    const auto [lo, hi] = std::minmax_element(engine.m_referenceView.begin(), engine.m_referenceView.end());
    EXPECT_EQ(0, *lo);
    EXPECT_EQ(255, *hi);
}

namespace {

// Two 200 x 100 pictures seen through a 40 x 20 view.
struct PinRig {
    FakeAlignHost host;
    CAlignEngine engine{host};
    SourceExposureList list;

    // The 40 x 20 view starts centred on the 200 x 100 pictures, at (100, 50).
    PinRig()
    {
        list.push_back(ScenePicture(200, 100));
        list.push_back(ScenePicture(200, 100, {}, false, 1.0f));
        EXPECT_TRUE(engine.SetSources(&list));
        engine.SetViewSize(40, 20);
    }
};

}  // namespace

TEST(AlignView, PinsGiveTheOffsetsAtTheViewCentre)
{
    PinRig rig;
    CAlignEngine& engine = rig.engine;
    SourceExposureList& list = rig.list;
    engine.SelectPair(list[1].get());
    // Without pins, WarpedOffsetX returns the offset it is given.
    EXPECT_EQ(7, engine.WarpedOffsetX(7));  // no pins: the plain offset

    list[1]->pins.Add(100, 50, 6, -2);  // the view centre
    list[1]->pins.Add(180, 50, 9, 9);
    EXPECT_EQ(6, engine.WarpedOffsetX(0));
    EXPECT_EQ(-2, engine.WarpedOffsetY(0));
    EXPECT_TRUE(engine.IsPinInView());

    // At (140, 50), midway between the pins, the x offsets 6 and 9 average to 7.5, which truncates
    // to 7.
    engine.MoveView(40, 0);  // centre (140, 50), halfway between the pins
    EXPECT_FALSE(engine.IsPinInView());
    EXPECT_EQ(7, engine.WarpedOffsetX(0));  // (6 + 9) / 2 truncated

    // At (175, 50) the second pin is 5 pixels away. UpdatePinInView moves it to the centre and
    // stores the engine's current offsets in it. Because that pin counts as in view, OnAddPin adds
    // nothing.
    engine.MoveView(75, 0);  // (175, 50): the second pin is within reach
    engine.m_nOffsetX = 1;
    engine.m_nOffsetY = 2;
    engine.UpdatePinInView();
    EXPECT_EQ(175, list[1]->pins[1].x);
    EXPECT_EQ(1, list[1]->pins[1].dx);
    engine.OnAddPin();  // refused: a pin is in view already
    EXPECT_EQ(2, list[1]->pins.GetCount());
}

TEST(AlignView, OffsetsAreEditableWithoutPinsOrWithAPinInView)
{
    PinRig rig;
    CAlignEngine& engine = rig.engine;
    SourceExposureList& list = rig.list;
    // Before SelectPair there is no pair, so nothing is editable.
    EXPECT_FALSE(engine.CanEditOffsets());  // no pair selected
    engine.SelectPair(list[1].get());
    const struct {
        const char* name;
        int viewX;
        bool withPin, editable;
    } cases[] = {
        {"no pins", 0, false, true},
        {"pin at the view centre", 0, true, true},
        {"pin just inside the reach", 19, true, true},
        {"pin out of view", 20, true, false},
    };
    // The pin sits at the start centre (100, 50). Moving the view 19 pixels keeps it in reach, but
    // 20 pixels puts it out of view.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list[1]->pins.RemoveAll();
        if (c.withPin)
            list[1]->pins.Add(100, 50, 0, 0);
        engine.MoveView(c.viewX, 0);
        EXPECT_EQ(c.editable, engine.CanEditOffsets());
    }
}
