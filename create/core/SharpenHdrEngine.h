#pragma once
// The computing half of the Sharpen HDR dialog: an unsharp mask of an RGBE image through a
// float copy, the tone-mapped preview of a crop, and the crop's place in the image.

#include <cstdint>

class CHdrImage;

class CSharpenHdrEngine {
public:
    virtual ~CSharpenHdrEngine() = default;

    // Unsharp mask with amount in percent and radius in pixels (sigma = radius / 2). The pixels
    // are replaced only once the result exists: false, "Memory allocation error!" shown and the
    // image untouched when the buffers cannot be allocated. An image without pixels is left alone.
    static bool SharpenHdr(CHdrImage* image, double amount, double radius);
    // mantissa x 2^(E - 136) per channel as float, E = 0 black; 3 floats a pixel.
    static void DecodeToFloat(const CHdrImage& image, float* out);
    // The image's pixels from 3 floats a pixel by the one RGBE encoder (negatives and NaN are 0).
    static void EncodeFromFloat(CHdrImage& image, const float* in);
    // The preview's 8-bit RGB of the image: the histogram library's rendering, a little vivid
    // colour and the gamma (1 leaves it out).
    static void ShowPreview(std::uint8_t* pixels, CHdrImage* image, float gamma);

    // The first image column (or row) of a view of viewSize pixels centred on an image of
    // imageSize; negative when the image is the smaller, which leaves black around it.
    static int CentredPan(int imageSize, int viewSize) { return imageSize / 2 - viewSize / 2; }
    // The largest pan position; 0 when the image is no larger than the view.
    static int PanLimit(int imageSize, int viewSize) { return imageSize > viewSize ? imageSize - viewSize : 0; }

    // Stored settings limited to the sliders' ranges: amount 0..100 %, radius 0..100 tenths.
    static constexpr int kDefaultAmount = 20;
    static constexpr int kDefaultRadiusTenths = 15;
    static constexpr int kMaxAmount = 100;
    static constexpr int kMaxRadiusTenths = 100;
    static int ClampStoredAmount(int amount);
    static int ClampStoredRadius(int radiusTenths);
};
