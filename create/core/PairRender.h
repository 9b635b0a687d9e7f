#pragma once
// The picture of the Align Files work area: the reference crop and the current crop shifted,
// rotated or pin-warped onto it, mixed half and half or as their difference, with the
// anti-ghosting mask tinted red; and the fast view shown while the view is dragged.

#include <cstdint>

class CPinList;

struct PairRenderInput {
    const std::uint8_t* reference = nullptr;  // view crops, viewWidth x viewHeight x 3
    const std::uint8_t* current = nullptr;
    int viewWidth = 0;
    int viewHeight = 0;
    int zoom = 1;
    bool difference = false;  // Diff view, otherwise Mix
    int offsetX = 0;
    int offsetY = 0;
    float angle = 0.0f;
    float centreX = 0.0f;  // rotation centre in view-buffer coordinates
    float centreY = 0.0f;
    const CPinList* pins = nullptr;  // null without pins
    int currentLeft = 0;             // where the crops lie in their pictures
    int currentTop = 0;
    const std::uint8_t* mask = nullptr;  // reference-sized, null without a mask
    int referenceWidth = 0;
    int referenceHeight = 0;
    int referenceLeft = 0;
    int referenceTop = 0;
};

struct PairRenderResult {
    long long differenceSum = 0;  // Diff: the sum of each pixel's mean channel difference
    long long pixels = 0;         // pixels rendered
};

// Renders the view pixels x0 <= x < x1, y0 <= y < y1 (clamped to the view) into out
// (viewWidth x viewHeight x 3).
PairRenderResult RenderPairPixels(const PairRenderInput& in, std::uint8_t* out, int x0, int y0, int x1, int y1);

// The red tint of a masked pixel: values above 10 tint, at most by one half.
void TintMaskedPixel(std::uint8_t* rgb, std::uint8_t maskValue);

// The fast view: the reference crop alone, pixels fully masked shown reddened.
void RenderMaskOverlay(const PairRenderInput& in, std::uint8_t* out);
