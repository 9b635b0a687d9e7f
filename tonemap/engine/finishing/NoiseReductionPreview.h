#pragma once
// The arithmetic of the noise-reduction dialog's preview: crops of the source pictures, the
// amount scaled to the source's width, and the diagonal before/after split.

#include <cstdint>

struct CropOrigin {
    int x;
    int y;
};

// Crops width x height at (x, y) of a packed RGB picture into out (width x height x 3 bytes);
// pixels outside the source are black. The 16-bit form keeps each channel's high byte.
void CopyCrop8(const std::uint8_t* source, int sourceWidth, int sourceHeight, int width, int height, int x, int y,
               std::uint8_t* out);
void CopyCrop16(const std::uint16_t* source, int sourceWidth, int sourceHeight, int width, int height, int x, int y,
                std::uint8_t* out);
// The whole-number amount the preview hands to the wavelet denoiser: trunc(amount x factor),
// factor = sourceWidth / 500 but at least 1.
int PreviewDenoiseAmount(double amount, int sourceWidth);
// The crop centred on the source (integer halves); negative when the source is smaller.
CropOrigin CenteredCrop(int sourceWidth, int sourceHeight, int width, int height);
// The pan slider's top: source - crop, or 0 when the source is no larger than the crop.
int PanRangeMax(int sourceSide, int cropSide);
// Upper-left of the anti-diagonal from before, the seam (x + y = width) in inverted grey,
// the rest stays after. Both packed RGB, width x height.
void ComposeBeforeAfter(std::uint8_t* after, int width, int height, const std::uint8_t* before);
