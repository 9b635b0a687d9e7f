#include "create/core/ResizeHdrModel.h"

#include "platform/base/SizeLimits.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
// trunc(value x numerator / denominator) in exact integer arithmetic: the same number the
// formulas give in real numbers, without a float ratio rounding 100 % one pixel short.
// Saturates to int and gives 0 for an empty original.
int ScaleTrunc(int value, int numerator, int denominator)
{
    if (denominator <= 0)
        return 0;
    const std::int64_t scaled = std::int64_t(value) * numerator / denominator;
    return int(std::clamp<std::int64_t>(scaled, INT_MIN, INT_MAX));
}
}  // namespace

void CResizeHdrModel::StartAtOriginalSize()
{
    m_nWidth = m_nOrigWidth;
    m_nHeight = m_nOrigHeight;
    m_nWidthPercent = 100;
    m_nHeightPercent = 100;
}

void CResizeHdrModel::OnSliderPosition(int position) { OnWidthPercent(position / 10); }

CResizeHdrModel::Axis CResizeHdrModel::WidthAxis() { return {m_nWidth, m_nWidthPercent, m_nOrigWidth}; }

CResizeHdrModel::Axis CResizeHdrModel::HeightAxis() { return {m_nHeight, m_nHeightPercent, m_nOrigHeight}; }

void CResizeHdrModel::SetPercent(Axis changed, Axis other, int value)
{
    changed.percent = value;
    changed.pixels = ScaleTrunc(value, changed.original, 100);
    if (m_bPreserveRatio) {
        other.percent = value;
        other.pixels = ScaleTrunc(changed.pixels, other.original, changed.original);
    }
}

void CResizeHdrModel::SetPixels(Axis changed, Axis other, int value)
{
    changed.pixels = value;
    changed.percent = ScaleTrunc(value, 100, changed.original);
    if (m_bPreserveRatio) {
        other.percent = changed.percent;
        other.pixels = ScaleTrunc(value, other.original, changed.original);
    }
}

void CResizeHdrModel::OnWidthPercent(int value) { SetPercent(WidthAxis(), HeightAxis(), value); }

void CResizeHdrModel::OnHeightPercent(int value) { SetPercent(HeightAxis(), WidthAxis(), value); }

void CResizeHdrModel::OnWidthPixels(int value)
{
    SetPixels(WidthAxis(), HeightAxis(), value);
    // A typed 0 keeps a width of 1 (the field still shows 0); OK checks the fields.
    if (m_bPreserveRatio && value == 0) {
        m_nWidth = 1;
        m_nHeight = ScaleTrunc(1, m_nOrigHeight, m_nOrigWidth);
    }
}

void CResizeHdrModel::OnHeightPixels(int value) { SetPixels(HeightAxis(), WidthAxis(), value); }

CResizeHdrModel::SizeField CResizeHdrModel::CheckSize() const
{
    if (m_nWidth < 1 || m_nWidth > kMaxImageSide)
        return SizeField::Width;
    if (m_nHeight < 1 || m_nHeight > kMaxImageSide)
        return SizeField::Height;
    if (!CheckedPixelCount(m_nWidth, m_nHeight))
        return SizeField::Width;
    return SizeField::None;
}
