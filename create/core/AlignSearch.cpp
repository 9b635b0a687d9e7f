// The search for the shift and rotation that match the current picture to the reference
// within the view, and the initial alignment of every pair.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "create/core/AlignBrightness.h"
#include "create/core/AlignEngine.h"
#include "create/core/ViewRotation.h"

namespace {

constexpr int kCostMargin = 50;     // border of the view left out of the comparison
constexpr int kSearchRounds = 4;
constexpr int kMaxTries = 24;
constexpr int kShiftLimit = 80;     // a larger shift found is not taken
constexpr double kAngleLimit = 10.0;
// The least gain in cost an angle must bring: one grey level on one pixel in a hundred. A
// nearly white crop changes its cost by less than this for any small turn, by noise alone.
constexpr double kMinAngleGain = 0.01;

// The middle of three values ordered by magnitude.
int MiddleByMagnitude(int values[3])
{
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 2; ++i)
            if (std::abs(values[i]) > std::abs(values[i + 1]))
                std::swap(values[i], values[i + 1]);
    return values[1];
}

}  // namespace

double CAlignEngine::AlignmentCost(int offsetX, int offsetY, float angle) const
{
    const int vw = m_nViewWidth, vh = m_nViewHeight;
    if (vw <= 2 * kCostMargin || vh <= 2 * kCostMargin)
        return 0.0;
    const ViewRotation rotation(angle, float(m_nCentreX - m_nViewX + vw / 2), float(m_nCentreY - m_nViewY + vh / 2));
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

// One pass along one axis, steps from 16 pixels down to 1. The shift is compared at the
// present angle: away from the rotation centre a rotation moves the view, and a shift found
// without it would take that movement for a shift.
void CAlignEngine::SearchOffset(int& offsetX, int& offsetY, bool horizontal) const
{
    const float angle = float(m_dAngle);
    if (horizontal)
        offsetX = StepSearch(offsetX, 16, 1, [&](int x) { return AlignmentCost(x, offsetY, angle); });
    else
        offsetY = StepSearch(offsetY, 16, 1, [&](int y) { return AlignmentCost(offsetX, y, angle); });
}

// How much the cost rises for a one-pixel shift away from the offsets: what the crop offers
// the search. A nearly flat crop offers almost nothing, and its cost moves by noise.
double CAlignEngine::ShiftRise(int offsetX, int offsetY, float angle) const
{
    const double neighbours = std::min({AlignmentCost(offsetX + 1, offsetY, angle), AlignmentCost(offsetX - 1, offsetY, angle),
                                        AlignmentCost(offsetX, offsetY + 1, angle), AlignmentCost(offsetX, offsetY - 1, angle)});
    return neighbours - AlignmentCost(offsetX, offsetY, angle);
}

// From angle 0 in steps from 5 degrees down; fractional candidates, since hand-held brackets
// turn by a fraction of a degree. An angle beyond the limit is not taken, nor one that gains
// no more than the crop's noise: a quarter of a one-pixel shift's rise, and at least
// kMinAngleGain. Otherwise a nearly white crop turns to fit its noise.
double CAlignEngine::SearchRotation(int offsetX, int offsetY) const
{
    const double angle = StepSearch(0.0, 5.0, 0.1, [&](double a) { return AlignmentCost(offsetX, offsetY, float(a)); });
    if (std::fabs(angle) >= kAngleLimit)
        return m_dAngle;
    const float present = float(m_dAngle);
    const double gain = AlignmentCost(offsetX, offsetY, present) - AlignmentCost(offsetX, offsetY, float(angle));
    const double noise = std::max(ShiftRise(offsetX, offsetY, present) / 4.0, kMinAngleGain);
    return gain > noise ? angle : m_dAngle;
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
    if (m_bMovement) {
        for (int round = 0; round < kSearchRounds; ++round) {
            SearchOffset(offsetX, offsetY, true);
            SearchOffset(offsetX, offsetY, false);
        }
    }
    // A shift beyond the limit on either axis is a wrong match: the pair stays where it was.
    if (std::abs(offsetX) >= kShiftLimit || std::abs(offsetY) >= kShiftLimit) {
        offsetX = startX;
        offsetY = startY;
    }
    double angle = m_dAngle;
    if (m_bRotation && pins.GetCount() == 0)
        angle = SearchRotation(offsetX, offsetY);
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

// Three probes per pair (the centre and two off-centre views); each axis takes the middle
// result by magnitude, so one probe that locks onto a wrong match does not decide.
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
        int offsetsX[3], offsetsY[3];
        for (int probe = 0; probe < 3; ++probe) {
            m_host.SetStatus("Aligning " + std::to_string(probe + 1) + " " + name);
            if (probe == 0) {
                SelectPair(record);
                MoveView(0, 0);
            } else if (probe == 1) {
                ViewProbeRight();
            } else {
                ViewProbeLeft();
            }
            // Each probe starts from no shift. Zeroed only once the pair is selected: selecting
            // stores the fields into the pair being left, which holds its result by now.
            m_nOffsetX = m_nOffsetY = 0;
            OnAlignView();
            offsetsX[probe] = m_nOffsetX;
            offsetsY[probe] = m_nOffsetY;
        }
        m_nOffsetX = MiddleByMagnitude(offsetsX);
        m_nOffsetY = MiddleByMagnitude(offsetsY);
        StorePairSettings();
    }
    m_host.CloseProgressWindow();
    SelectPairLine(0);
    SelectPair(pairs.front());
    MoveView(0, 0);
}
