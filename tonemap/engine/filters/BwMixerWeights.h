#pragma once
// The B/W mixer's picker: a point on the 0..255 square against the three corners red (0, 255),
// green (127, 0) and blue (255, 255) gives the grey conversion's channel weights, and back.

#include <cstdint>

struct BwWeights {
    float r;
    float g;
    float b;
};

struct MixerPoint {
    int x;
    int y;
};

// trunc(sqrt((x1 - x2)^2 + (y1 - y2)^2)).
int CornerDistance(int x1, int y1, int x2, int y2);
// max(0, 1 - d / 255) for each corner, not normalised (the marker colour and the search use these).
BwWeights RawWeightsFromPoint(int x, int y);
// The raw weights, divided by their sum when it exceeds 1; x and y clamped to 0..255.
BwWeights WeightsFromPoint(int x, int y);
// The point whose raw weights come closest to w: rows, then columns, every channel's difference
// no larger than its best so far; the last such point wins.
MixerPoint PointFromWeights(const BwWeights& w);
// The picker's light colour at (x, y): the raw weights x 255, packed as COLORREF (0x00BBGGRR).
std::uint32_t BwMixerMarkerColor(int x, int y);
