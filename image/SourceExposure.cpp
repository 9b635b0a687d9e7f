/*
 * Checks that a source's pixel and mask buffers are large enough for its width and height.
 */
#include "image/SourceExposure.h"

#include "platform/base/SizeLimits.h"

bool SourceExposure::HasConsistentPixels() const
{
    const auto pixels = CheckedPixelCount(width, height);
    if (!pixels)
        return false;
    const std::size_t values = *pixels * 3;
    return is16Bit ? pixels16.size() >= values : pixels8.size() >= values;
}

bool SourceExposure::HasConsistentMask() const
{
    // The mask must match exactly, whereas a pixel buffer may be larger.
    return mask.empty() || mask.size() == std::size_t(width) * std::size_t(height);
}
