// The search for the shift and rotation that match the current picture to the reference
// within the view, and the initial alignment of every pair.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "create/core/AlignBrightness.h"
#include "create/core/AlignEngine.h"
#include "create/core/ViewRotation.h"

namespace {

constexpr int kCostMargin = 50;     // border of the view left out of the comparison
constexpr int kSearchRounds = 4;
constexpr int kMaxTries = 24;
constexpr int kShiftLimit = 80;     // a larger shift found is not taken
constexpr double kAngleLimit = 10.0;
constexpr double kFirstAngleStep = 5.0;
constexpr double kFinalAngleStep = 0.1;     // the search stops after a step at or below this
constexpr double kLastAngleStep = 0.078125;  // which, halving from the first, is this one
constexpr double kRefineAngleStep = 4 * kLastAngleStep;
constexpr int kFirstShiftStep = 16;
constexpr int kRefineShiftStep = 2;
constexpr int kTurnPasses = 3;
constexpr int kValleyPoints = 8;  // costs sampled on each side of an angle, at most
// The least span on each side of an angle over which the cost must fall to it and rise from it.
constexpr double kMinValleyHalfWidth = 4 * kLastAngleStep;
constexpr double kMinValleyDepth = 0.25;  // the fall from no turn against the rise as far beyond

// A real turn leaves a valley in the cost: a dip (both neighbouring angles cost more), with the
// cost falling steadily towards it from no turn and rising steadily beyond it, and about as
// deep on the side of no turn as on the far side. What a turn fits on a crop with too little
// texture to tell (sensor noise, clipping that differs between the frames) is a dent in a cost
// that is lowest at no turn: bumpy around it, or shallow against the rise beyond it. How much
// cost a real turn removes depends on the crop's texture, so it is measured against that rise.
template <typename Cost>
bool IsRealTurn(double angle, Cost&& cost)
{
    const double bottom = cost(angle);
    if (angle == 0.0 || !(bottom < cost(angle - kLastAngleStep) && bottom < cost(angle + kLastAngleStep)))
        return false;
    const double halfWidth = std::max(std::fabs(angle), kMinValleyHalfWidth);
    const double spacing = std::max(kLastAngleStep, halfWidth / kValleyPoints);
    const int points = int(std::lround(halfWidth / spacing));
    // Walks from the side of no turn, down to the angle and up beyond it.
    const double step = std::copysign(spacing, angle);
    double previous = cost(angle - points * step);
    for (int i = 1 - points; i <= points; ++i) {
        const double here = i == 0 ? bottom : cost(angle + i * step);
        if (i <= 0 ? here > previous : here < previous)
            return false;
        previous = here;
    }
    return cost(0.0) - bottom >= kMinValleyDepth * (cost(2.0 * angle) - bottom);
}

}  // namespace

double CAlignEngine::AlignmentCost(int offsetX, int offsetY, float angle) const
{
    const ViewRotation rotation(angle, float(RotationCentreInViewX()), float(RotationCentreInViewY()));
    return TurnedCost(offsetX, offsetY, rotation);
}

// The rotation centre in the current crop's pixels.
int CAlignEngine::RotationCentreInViewX() const { return m_nCentreX - m_nViewX + m_nViewWidth / 2; }
int CAlignEngine::RotationCentreInViewY() const { return m_nCentreY - m_nViewY + m_nViewHeight / 2; }

double CAlignEngine::TurnedCost(int offsetX, int offsetY, const ViewRotation& rotation) const
{
    const int vw = m_nViewWidth, vh = m_nViewHeight;
    if (vw <= 2 * kCostMargin || vh <= 2 * kCostMargin)
        return 0.0;
    const std::uint8_t* reference = m_referenceView.data();
    const std::uint8_t* current = m_currentView.data();

    // A view-sized sum: too small to be worth threads.
    long long total = 0;
    for (int y = kCostMargin; y < vh - kCostMargin; ++y) {
        for (int x = kCostMargin; x < vw - kCostMargin; ++x) {
            int xr, yr;
            rotation.Map(x - offsetX, y - offsetY, xr, yr);
            xr = std::clamp(xr, 0, vw - 1);
            yr = std::clamp(yr, 0, vh - 1);
            const std::uint8_t* a = reference + (std::size_t(y) * vw + x) * 3;
            const std::uint8_t* b = current + (std::size_t(yr) * vw + xr) * 3;
            total += (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3;
        }
    }
    const long long count = (long long)(vw - 2 * kCostMargin) * (vh - 2 * kCostMargin);
    return double(total) / double(count);
}

namespace {

// Tries value + step and value - step and moves to the lower cost when it beats the best so
// far (a tie between the two goes to value - step); a try without gain halves the step. Stops
// after a try made with a step at or below finalStep, or after kMaxTries tries.
template <typename T, typename Cost>
T StepSearch(T value, T step, T finalStep, Cost&& cost)
{
    double best = cost(value);
    bool gained = true;
    for (int tries = 0; tries < kMaxTries; ++tries) {
        if (!gained)
            step /= 2;
        const double plus = cost(value + step);
        const double minus = cost(value - step);
        gained = false;
        if (minus < best && minus <= plus) {
            value -= step;
            best = minus;
            gained = true;
        } else if (plus < best) {
            value += step;
            best = plus;
            gained = true;
        }
        if (step <= finalStep)
            break;
    }
    return value;
}

}  // namespace

double CAlignEngine::SearchCost(int offsetX, int offsetY, double angle, Pivot pivot) const
{
    if (pivot == Pivot::RotationCentre)
        return AlignmentCost(offsetX, offsetY, float(angle));
    // Turned about the pixel that the offsets bring to the view's centre.
    const ViewRotation rotation(float(angle), float(m_nViewWidth / 2 - offsetX), float(m_nViewHeight / 2 - offsetY));
    return TurnedCost(offsetX, offsetY, rotation);
}

// The same placement in the other geometry, to the nearest pixel. With R the turn and the
// centres in view pixels: offsets about the view's centre = R offsets + (R - I)(rotation
// centre - view centre).
void CAlignEngine::MovePivot(int& offsetX, int& offsetY, double angle, Pivot to) const
{
    const double a = angle * double(ViewRotation::kPi) / 180.0, c = std::cos(a), s = std::sin(a);
    const double qx = RotationCentreInViewX() - m_nViewWidth / 2, qy = RotationCentreInViewY() - m_nViewHeight / 2;
    const double ex = (c - 1.0) * qx + s * qy, ey = (c - 1.0) * qy - s * qx;
    double x, y;
    if (to == Pivot::ViewCentre) {
        x = c * offsetX + s * offsetY + ex;
        y = c * offsetY - s * offsetX + ey;
    } else {
        const double u = offsetX - ex, v = offsetY - ey;
        x = c * u - s * v;
        y = c * v + s * u;
    }
    offsetX = int(std::lround(x));
    offsetY = int(std::lround(y));
}

// Passes along each axis in turn, steps from firstStep pixels down to 1. A round that moves
// neither axis would repeat itself: the search stops there.
void CAlignEngine::SearchShift(int& offsetX, int& offsetY, double angle, Pivot pivot, int firstStep) const
{
    if (!m_bMovement)
        return;
    for (int round = 0; round < kSearchRounds; ++round) {
        const int lastX = offsetX, lastY = offsetY;
        offsetX = StepSearch(offsetX, firstStep, 1, [&](int x) { return SearchCost(x, offsetY, angle, pivot); });
        offsetY = StepSearch(offsetY, firstStep, 1, [&](int y) { return SearchCost(offsetX, y, angle, pivot); });
        if (offsetX == lastX && offsetY == lastY)
            break;
    }
}

// Away from the rotation centre a turn moves the view, so a shift searched at one angle and an
// angle searched at that shift would each take part of the other for their own. Turned about
// the view's centre instead, a turn leaves the part of the view the shift matched in place:
// shift and angle are searched there, in turn until the angle holds, and the result is then
// placed about the rotation centre, its shift checked again at the pixels around. The search
// starts with no turn whatever the angle was: a turn left from earlier (by hand, or on another
// view) must not decide what this view finds.
void CAlignEngine::SearchShiftAndTurn(int& offsetX, int& offsetY, double& angle) const
{
    const Pivot pivot = m_bMovement ? Pivot::ViewCentre : Pivot::RotationCentre;
    if (pivot == Pivot::ViewCentre)
        MovePivot(offsetX, offsetY, angle, Pivot::ViewCentre);
    angle = 0.0;
    for (int pass = 0; pass < kTurnPasses; ++pass) {
        const double searchedAt = angle;
        // About the view's centre a new angle moves the match by a pixel or so at most.
        SearchShift(offsetX, offsetY, angle, pivot, pass == 0 ? kFirstShiftStep : kRefineShiftStep);
        angle = pass == 0 ? SearchRotation(offsetX, offsetY, pivot, 0.0, kFirstAngleStep)
                          : SearchRotation(offsetX, offsetY, pivot, angle, kRefineAngleStep);
        if (angle == searchedAt)
            break;
    }
    if (pivot == Pivot::ViewCentre) {
        MovePivot(offsetX, offsetY, angle, Pivot::RotationCentre);
        SearchShift(offsetX, offsetY, angle, Pivot::RotationCentre, 1);
    }
}

// From angle 0 in steps from 5 degrees down (later passes: from the angle the first found, in
// steps from a few of the last); fractional candidates, since hand-held brackets turn by a
// fraction of a degree. An angle beyond the limit, or one that is no real turn (IsRealTurn),
// means no turn: 0.
double CAlignEngine::SearchRotation(int offsetX, int offsetY, Pivot pivot, double from, double firstStep) const
{
    // The step search and the valley test meet many angles twice; the cost sees only the
    // angle's float, so that is what is remembered.
    std::map<float, double> known;
    const auto cost = [&](double a) {
        const auto [at, added] = known.try_emplace(float(a), 0.0);
        if (added)
            at->second = SearchCost(offsetX, offsetY, a, pivot);
        return at->second;
    };
    const double angle = StepSearch(from, firstStep, kFinalAngleStep, cost);
    if (std::fabs(angle) >= kAngleLimit || !IsRealTurn(angle, cost))
        return 0.0;
    return angle;
}

// The search compares the crops as they are, with the current one's brightness matched to
// the reference's; afterwards the crops are made again as the user views them.
void CAlignEngine::CropForSearch()
{
    const bool autoBrightness = m_bAutoBrightness;
    m_bAutoBrightness = false;
    CopyViewCrops(m_pReference, m_pCurrent, false);
    m_bAutoBrightness = autoBrightness;
    MatchCropBrightness(m_referenceView.data(), m_currentView.data(), m_nViewWidth * m_nViewHeight);
}

void CAlignEngine::OnAlignView()
{
    if (!m_pReference || !m_pCurrent)
        return;
    CWaitCursorScope wait(m_host);
    ExchangeData();
    CropForSearch();
    CPinList& pins = m_pCurrent->pins;
    bool pinDeleted = false;
    if (pins.GetCount() > 0)
        pinDeleted = pins.RemoveAt(PinInView());

    const int startX = WarpedOffsetX(m_nOffsetX), startY = WarpedOffsetY(m_nOffsetY);
    int offsetX = startX, offsetY = startY;
    double angle = m_dAngle;
    if (m_bRotation && pins.GetCount() == 0)
        SearchShiftAndTurn(offsetX, offsetY, angle);
    else
        SearchShift(offsetX, offsetY, angle, Pivot::RotationCentre, kFirstShiftStep);
    // A shift beyond the limit on either axis is a wrong match: the pair stays where it was.
    if (std::abs(offsetX) >= kShiftLimit || std::abs(offsetY) >= kShiftLimit) {
        offsetX = startX;
        offsetY = startY;
        angle = m_dAngle;
    }
    // Only a better match is kept.
    if (AlignmentCost(offsetX, offsetY, float(angle)) < AlignmentCost(startX, startY, float(m_dAngle))) {
        m_nOffsetX = offsetX;
        m_nOffsetY = offsetY;
        m_dAngle = angle;
    }

    ShowFields();
    if (pinDeleted || pins.GetCount() > 0)
        OnAddPin();
    CopyViewCrops(m_pReference, m_pCurrent, false);
    RenderPair();
}

void CAlignEngine::ViewProbeRight()
{
    MoveView(m_nViewWidth / 3, m_nViewWidth / 3);
}

void CAlignEngine::ViewProbeLeft()
{
    MoveView(-(m_nViewWidth / 3), m_nViewWidth / 3);
}

void CAlignEngine::OnTimer(int timerId)
{
    KillTimer(timerId);
    if (timerId == 1)
        InitialAlignment();
}

// Moves the view to one of the initial alignment's probes: 0 the centre, 1 right, 2 left.
void CAlignEngine::MoveToProbe(int probe)
{
    if (probe == 0)
        MoveView(0, 0);
    else if (probe == 1)
        ViewProbeRight();
    else
        ViewProbeLeft();
}

// Of the probes' placements, the one that matches best over the three probe views: in each
// view a placement costs what it adds to the best placement's cost there, and the one whose
// middle excess over the views is least wins (the first of equals). A view that holds
// something of its own (a moving object, a flat patch that cannot tell one turn from the next)
// then has no more say than the others, and shift and angle stay one placement.
CAlignEngine::Placement CAlignEngine::BestOverProbeViews(const Placement placements[kProbes])
{
    double excess[kProbes][kProbes];  // [placement][view]
    for (int view = 0; view < kProbes; ++view) {
        MoveToProbe(view);
        CropForSearch();
        double cost[kProbes];
        for (int i = 0; i < kProbes; ++i)
            cost[i] = AlignmentCost(placements[i].offsetX, placements[i].offsetY, float(placements[i].angle));
        const double best = *std::min_element(cost, cost + kProbes);
        for (int i = 0; i < kProbes; ++i)
            excess[i][view] = cost[i] - best;
    }
    int chosen = 0;
    double least = 0.0;
    for (int i = 0; i < kProbes; ++i) {
        std::sort(excess[i], excess[i] + kProbes);
        const double middle = excess[i][kProbes / 2];
        if (i == 0 || middle < least) {
            chosen = i;
            least = middle;
        }
    }
    return placements[chosen];
}

// Three probes per pair (the centre and two off-centre views), each from no shift and no
// turn; the pair takes the probe's placement that fits all three views best.
void CAlignEngine::InitialAlignment()
{
    const std::vector<SourceExposure*> pairs = GetPairRecords();
    if (pairs.empty())
        return;
    m_host.OpenProgressWindow("Initial Aligning images...");
    m_host.SetRange(0, int(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SourceExposure* record = pairs[i];
        const std::string name = FileName(record->path);
        SelectPairLine(int(i));
        m_host.SetPos(int(i) + 1);
        m_host.SetStatus("Aligning " + name);
        Placement placements[kProbes];
        for (int probe = 0; probe < kProbes; ++probe) {
            m_host.SetStatus("Aligning " + std::to_string(probe + 1) + " " + name);
            if (probe == 0)
                SelectPair(record);
            MoveToProbe(probe);
            // Zeroed only once the pair is selected: selecting stores the fields into the pair
            // being left, which holds its result by now.
            m_nOffsetX = m_nOffsetY = 0;
            m_dAngle = 0.0;
            OnAlignView();
            placements[probe] = {m_nOffsetX, m_nOffsetY, m_dAngle};
        }
        const Placement best = BestOverProbeViews(placements);
        m_nOffsetX = best.offsetX;
        m_nOffsetY = best.offsetY;
        m_dAngle = best.angle;
        StorePairSettings();
    }
    m_host.CloseProgressWindow();
    SelectPairLine(0);
    SelectPair(pairs.front());
    MoveView(0, 0);
}
