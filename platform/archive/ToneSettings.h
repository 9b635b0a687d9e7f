#pragma once
// The "Method and Color Settings" record: what one settings stream holds (the body of ".krs"
// files, sample snapshots and batch items). ReadToneSettings checks everything and returns a
// complete record or an error; the engine applies a record in one step.

#include "platform/archive/ArchiveReader.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/archive/CurvePoints.h"

#include <array>
#include <string>
#include <vector>

// Doubles of a method's parameter block in the stream; 0 for a method outside -1..5.
int ToneSettingsBlockSize(int method);

struct ToneLightMask {
    int enabled = 0;
    // Only when enabled:
    int channel = 0;  // 0 luminance, 1 red, 2 green, 3 blue
    float blur = 0.0f;
    std::array<float, 256> table{};
    std::array<float, 10> x{};
    std::array<float, 10> y{};
};

struct ToneCurve {
    int enabled = 0;
    std::vector<CurvePoint> points;
};

struct ToneSettings {
    int method = 0;
    std::vector<double> block;  // ToneSettingsBlockSize(method) values, in the block's field order
    // Method 0 only; streams of older writers have none.
    bool hasLightMask = false;
    ToneLightMask lightMask;
    double gamma = 1.0;
    ToneCurve curves;
    ToneCurve equalizer;
    ToneCurve hueShift;
    int clarity = 0;
    int dehaze = 0;
    int filter = 0;
    // The groups that follow are optional, each only when the one before it is there.
    bool hasEqualizerRange = false;
    int equalizerRange = 1;
    bool hasColorGroup = false;
    int hyperVivid = 0;
    std::string matchProfile;
    int colorMatch = 0;
    float matchStrength = 0.0f;
    bool hasBwGroup = false;
    float bwWeightR = 0.0f;
    float bwWeightG = 0.0f;
    float bwWeightB = 0.0f;
    float ortonSize = 0.0f;
};

// Reads one stream from ar: the record, or false with ar failed and its Error() saying why
// (a stream cut short, a value out of its range, a non-finite real, a bad curve). Ranges:
// method -1..5, filter 0..25, equalizer range 1 or 2, flags 0 or 1, channel 0..3, blur 0..20,
// table entries 0..255, point coordinates -1 or 0..1, curves as curve files hold them.
bool ReadToneSettings(CArchiveReader& ar, ToneSettings& settings);
// Writes every group of the record, as this program always does.
void WriteToneSettings(CArchiveWriter& ar, const ToneSettings& settings);
