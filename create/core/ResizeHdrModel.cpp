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

void CResizeHdrModel::OnSliderPosition(int position)
{
    const int percent = position / 10;
    m_nWidthPercent = percent;
    m_nWidth = ScaleTrunc(percent, m_nOrigWidth, 100);
    if (m_bPreserveRatio) {
        m_nHeightPercent = percent;
        m_nHeight = ScaleTrunc(m_nWidth, m_nOrigHeight, m_nOrigWidth);
    }
}

void CResizeHdrModel::OnWidthPercent(int value)
{
    m_nWidthPercent = value;
    m_nWidth = ScaleTrunc(value, m_nOrigWidth, 100);
    if (m_bPreserveRatio) {
        m_nHeightPercent = value;
        m_nHeight = ScaleTrunc(m_nWidth, m_nOrigHeight, m_nOrigWidth);
    }
}

void CResizeHdrModel::OnWidthPixels(int value)
{
    m_nWidth = value;
    m_nWidthPercent = ScaleTrunc(value, 100, m_nOrigWidth);
    if (m_bPreserveRatio) {
        m_nHeightPercent = m_nWidthPercent;
        // A typed 0 keeps a width of 1 (the field still shows 0); OK checks the fields.
        if (value == 0)
            m_nWidth = 1;
        m_nHeight = ScaleTrunc(m_nWidth, m_nOrigHeight, m_nOrigWidth);
    }
}

void CResizeHdrModel::OnHeightPixels(int value)
{
    m_nHeight = value;
    m_nHeightPercent = ScaleTrunc(value, 100, m_nOrigHeight);
    if (m_bPreserveRatio) {
        m_nWidthPercent = m_nHeightPercent;
        m_nWidth = ScaleTrunc(value, m_nOrigWidth, m_nOrigHeight);
    }
}

void CResizeHdrModel::OnHeightPercent(int value)
{
    m_nHeightPercent = value;
    m_nHeight = ScaleTrunc(value, m_nOrigHeight, 100);
    if (m_bPreserveRatio) {
        m_nWidthPercent = value;
        m_nWidth = ScaleTrunc(m_nHeight, m_nOrigWidth, m_nOrigHeight);
    }
}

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
