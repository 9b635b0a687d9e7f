// The initial alignment on brackets like real ones: frames far apart in exposure, clipped
// frames, a picture barely wider than the view, a shifted and a rotated frame, a nearly white
// frame with detail in one spot only, frames moved by hand at 6 and 24 MP and far over-exposed,
// a real photograph 4 stops over and one at 24 MP moved by hand, unturned frames left turned
// by hand, and a turned frame with something turned on its own in one probe's view.
// The angle must be found to the search's last step (0.078 degrees).

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "PhotoBracket.h"
#include "TempDir.h"
#include "create/core/AlignEngine.h"

namespace {

using photo::Clipped;
using photo::Exposed;
using photo::Frame;
using photo::StartedAt;
using photo::WithTurnedObject;

constexpr int kViewWidth = 640, kViewHeight = 480;  // the Align Files work area's

struct Bracket {
    const char* name;
    int width, height;
    bool sixteenBit;
    std::vector<Frame> frames;  // the first is the reference; each frame's where is the truth
    photo::Scene scene = {};
    bool turnedTooFarForAShift = false;  // checked with the rotation search only
};

const SceneTransform kShift{7.0, -4.0};
const SceneTransform kTurn{0.0, 0.0, 0.3};
const SceneTransform kShiftAndTurn{7.0, -4.0, -0.3};
const SceneTransform kShiftBack{-7.0, 4.0};
// A disc in the right probe's view (a third of the view's width right and down of the centre)
// turned on its own, as a wheel or a sign in the wind.
const photo::TurnedObject kTurnedInRightProbe{213.0, 213.0, 170.0, 12.0};
const SceneTransform kTurnAndShiftBack{-7.0, 4.0, 3.0};
// Detail only in a disc off the centre, with sensor noise: the view probes away from it are
// nearly flat white, where any small turn fits the noise.
const photo::Scene kDiscWithGrain{photo::DiscLight, 0.15};
const SceneTransform kHandHeld{7.0, -4.0, 0.3};
// A detailed scene with sensor noise at 6 MP, and the same at 24 MP: each detail twice the
// pixels across, so a view holds less of it.
const photo::Scene kDetail6Mp{photo::DetailLight, 0.1, 1.0};
const photo::Scene kDetail24Mp{photo::DetailLight, 0.1, 2.0};
const photo::Scene kSeascape{photo::SeaLight, 0.05};
const photo::Scene kTownAt3000{photo::Light, 0.0, 3.3};
// The photograph at three times its pixels across (1800 x 1200): its own 600 x 400 is smaller
// than the view.
const photo::Scene kCoffee{photo::CoffeeLight, 0.0, 3.0};
// The same at ten times its pixels across (6000 x 4000): a view holds little of it, and one
// probe's view ranks a placement a step off the true turn above the truth.
const photo::Scene kCoffee24Mp{photo::CoffeeLight, 0.0, 10.0};

const Bracket kBrackets[] = {
    {"2 stops apart, 8-bit", 900, 700, false, {Exposed(0), Exposed(-2), Exposed(2)}},
    {"4 stops apart, 16-bit", 900, 700, true, {Exposed(0), Exposed(-4), Exposed(4)}},
    {"barely wider than the view", 644, 484, true, {Exposed(0), Exposed(-2), Exposed(2), Exposed(2, kShift)}},
    {"clipped frames", 900, 700, false, {Exposed(0), Clipped(0.25), Clipped(0.55), Clipped(0.80), Clipped(0.95)}},
    {"clipped and shifted", 900, 700, true,
     {Exposed(0), Clipped(0.25, kShift), Clipped(0.55, kShift), Clipped(0.80, kShift), Clipped(0.95, kShift)}},
    {"shifted, rotated, both", 900, 700, false,
     {Exposed(0), Exposed(-2, kShift), Exposed(2, kTurn), Exposed(-2, kShiftAndTurn)}},
    {"nearly white and shifted", 900, 700, false, {Exposed(0), Clipped(0.95, kShiftBack)}, kDiscWithGrain},
    {"detailed 24 MP, moved by hand", 6000, 4000, false, {Exposed(0), Exposed(0, kHandHeld)}, kDetail24Mp},
    {"detailed 6 MP, moved by hand", 3000, 2000, false, {Exposed(0), Exposed(0, kHandHeld)}, kDetail6Mp},
    {"seascape 2 stops over, moved by hand", 900, 700, false, {Exposed(0), Exposed(2, kHandHeld)}, kSeascape},
    {"town 4 stops over, moved by hand", 3000, 2300, false, {Exposed(0), Exposed(4, kHandHeld)}, kTownAt3000},
    {"photograph 4 stops over, moved by hand", 1800, 1200, false, {Exposed(0), Exposed(4, kHandHeld)}, kCoffee},
    {"photograph at 24 MP, moved by hand", 6000, 4000, false, {Exposed(0), Exposed(0, kHandHeld)}, kCoffee24Mp},
    {"unturned, started turned by hand", 900, 700, false,
     {Exposed(0), StartedAt(0.5, Exposed(-2)), StartedAt(-0.5, Exposed(2)), StartedAt(1.0, Exposed(0)),
      StartedAt(2.0, Exposed(-2)), StartedAt(-1.5, Exposed(2))}},
    {"turned, with a turned object in one probe's view", 900, 700, false,
     {Exposed(0), WithTurnedObject(kTurnedInRightProbe, Exposed(0, kTurnAndShiftBack)),
      WithTurnedObject(kTurnedInRightProbe, Exposed(-2, kTurnAndShiftBack))},
     {},
     true},
    {"95 and 97 % clipped, shifted", 3000, 2000, false,
     {Exposed(0), Clipped(0.95, kShiftBack), Clipped(0.97, kShiftBack)}, kTownAt3000},
};

void PrintTo(const Bracket& bracket, std::ostream* out) { *out << bracket.name; }

}  // namespace

class AlignBracket : public ::testing::TestWithParam<Bracket> {};

TEST_P(AlignBracket, InitialAlignmentLeavesAlignedFramesAndFindsMovedOnes)
{
    const Bracket& bracket = GetParam();
    TempDir folder;
    SourceExposureList sources =
        photo::LoadBracket(folder.Path(), bracket.width, bracket.height, bracket.sixteenBit, bracket.frames, bracket.scene);
    ASSERT_EQ(bracket.frames.size(), sources.size());
    for (bool rotation : {false, true}) {
        if (!rotation && bracket.turnedTooFarForAShift)
            continue;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            sources[i]->offsetX = sources[i]->offsetY = 0;
            sources[i]->angle = float(bracket.frames[i].startAngle);
        }
        FakeAlignHost host;
        CAlignEngine engine(host);
        ASSERT_TRUE(engine.SetSources(&sources));
        ASSERT_EQ(sources.front().get(), engine.m_pReference);
        engine.SetViewSize(kViewWidth, kViewHeight);
        engine.m_bRotation = rotation;
        engine.OnTimer(1);
        for (std::size_t i = 1; i < sources.size(); ++i) {
            const SourceExposure& found = *sources[i];
            const SceneTransform& truth = bracket.frames[i].where;
            const std::string what = "frame " + std::to_string(i) + (rotation ? ", rotation on" : ", rotation off");
            EXPECT_NEAR(truth.shiftX, found.offsetX, 1.0) << what;
            EXPECT_NEAR(truth.shiftY, found.offsetY, 1.0) << what;
            EXPECT_NEAR(rotation ? truth.angle : 0.0, found.angle, 0.05) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Brackets, AlignBracket, ::testing::ValuesIn(kBrackets),
                         [](const ::testing::TestParamInfo<Bracket>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
