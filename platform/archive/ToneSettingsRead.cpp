/*
 * Parses one settings stream in the writer's order: the method and its parameter block, gamma,
 * three curves, two switches and the filter, then up to three optional groups, each announced by a
 * 0 byte. Each value goes through a helper that fails the reader with a reason on a short stream
 * or an out-of-range value, so the first failure stops the && chain in ReadToneSettings. Group end
 * bytes are skipped, not tested.
 */
#include "platform/archive/ToneSettings.h"

#include <cmath>
#include <type_traits>

namespace {
// Where a group may stand, the writer's end byte (255) in place of this marker means the group is
// absent.
constexpr std::uint8_t kGroupFollows = 0;
constexpr int kMaxFilter = 25;
constexpr float kMaxLightMaskBlur = 20.0f;
constexpr float kMaxLightMaskEntry = 255.0f;

bool IsFlag(std::int32_t v)
{
    return v == 0 || v == 1;
}

bool IsMaskCoordinate(float v)
{
    return v == -1.0f || (v >= 0.0f && v <= 1.0f);
}

// Each reads one value and fails the stream with a reason when it is out of its range.
bool ReadFlag(CArchiveReader& ar, int& value)
{
    std::int32_t v = 0;
    if (!ar.ReadInt32(v))
        return false;
    if (!IsFlag(v)) {
        ar.Fail("switch neither 0 nor 1");
        return false;
    }
    value = v;
    return true;
}

bool ReadIntIn(CArchiveReader& ar, int& value, int lo, int hi, const char* reason)
{
    std::int32_t v = 0;
    if (!ar.ReadInt32(v))
        return false;
    if (v < lo || v > hi) {
        ar.Fail(reason);
        return false;
    }
    value = v;
    return true;
}

// A double or a float that must be finite.
template <typename Real>
bool ReadFinite(CArchiveReader& ar, Real& value)
{
    // One helper serves doubles and floats, choosing the read at compile time; value is stored
    // only once it is finite.
    Real v = 0;
    bool read = false;
    if constexpr (std::is_same_v<Real, double>)
        read = ar.ReadDouble(v);
    else
        read = ar.ReadFloat(v);
    if (!read)
        return false;
    if (!std::isfinite(v)) {
        ar.Fail("number not finite");
        return false;
    }
    value = v;
    return true;
}

bool ReadFloatIn(CArchiveReader& ar, float& value, float lo, float hi, const char* reason)
{
    // value already holds the number when the range test fails; the caller then discards the whole
    // record.
    if (!ReadFinite(ar, value))
        return false;
    if (value < lo || value > hi) {
        ar.Fail(reason);
        return false;
    }
    return true;
}

bool ReadLightMaskBody(CArchiveReader& ar, ToneLightMask& mask)
{
    if (!ReadIntIn(ar, mask.channel, 0, 3, "light-mask channel out of range") ||
        !ReadFloatIn(ar, mask.blur, 0.0f, kMaxLightMaskBlur, "light-mask blur out of range"))
        return false;
    for (float& entry : mask.table)
        if (!ReadFloatIn(ar, entry, 0.0f, kMaxLightMaskEntry, "light-mask table entry out of range"))
            return false;
    for (std::size_t i = 0; i < mask.x.size(); ++i) {
        if (!ReadFinite(ar, mask.x[i]) || !ReadFinite(ar, mask.y[i]))
            return false;
        if (!IsMaskCoordinate(mask.x[i]) || !IsMaskCoordinate(mask.y[i])) {
            ar.Fail("light-mask point out of range");
            return false;
        }
    }
    // The mask's own end byte is followed by the method group's end byte, so both are passed over.
    return ar.Skip(2);  // the two ends of the group, not tested
}

// Method 0: either the light-mask group, or (older streams) straight the end of the method group.
bool ReadLightMaskGroup(CArchiveReader& ar, ToneSettings& settings)
{
    std::uint8_t marker = 0;
    if (!ar.ReadByte(marker))
        return false;
    // In older streams the method group's end byte stands here; reading it as the marker has
    // already consumed it.
    if (marker != kGroupFollows)
        return true;
    settings.hasLightMask = true;
    if (!ReadFlag(ar, settings.lightMask.enabled))
        return false;
    if (settings.lightMask.enabled)
        return ReadLightMaskBody(ar, settings.lightMask);
    // A disabled mask has no body and no end byte of its own, only the method group's end.
    return ar.Skip(1);
}

bool ReadMethodGroup(CArchiveReader& ar, ToneSettings& settings)
{
    if (!ReadIntIn(ar, settings.method, -1, 5, "method out of range"))
        return false;
    // The block size follows from the method checked above; method 2, for example, reads five
    // doubles.
    settings.block.resize(std::size_t(ToneSettingsBlockSize(settings.method)));
    for (double& value : settings.block)
        if (!ReadFinite(ar, value))
            return false;
    if (settings.method == 0)
        return ReadLightMaskGroup(ar, settings);
    return ar.Skip(1);  // end of the method group, not tested
}

bool ReadCurve(CArchiveReader& ar, ToneCurve& curve)
{
    std::int32_t count = 0;
    if (!ReadFlag(ar, curve.enabled) || !ar.ReadInt32(count))
        return false;
    if (!IsCurvePointCount(count)) {
        ar.Fail("curve point count out of range");
        return false;
    }
    // Each point is two 8-byte doubles, so a count the remaining bytes cannot hold is refused
    // before the vector grows. With 100 bytes left, at most 6 points pass.
    if (std::size_t(count) > ar.Remaining() / 16) {
        ar.Fail("ends early");
        return false;
    }
    curve.points.resize(std::size_t(count));
    for (CurvePoint& point : curve.points)
        if (!ar.ReadDouble(point.x) || !ar.ReadDouble(point.y))
            return false;
    if (!IsSoundCurve(curve.points)) {
        ar.Fail("curve points out of range or out of order");
        return false;
    }
    return true;
}

bool ReadColorGroup(CArchiveReader& ar, ToneSettings& settings)
{
    settings.hasColorGroup = true;
    return ReadFlag(ar, settings.hyperVivid) && ar.ReadString(settings.matchProfile) &&
           ReadFlag(ar, settings.colorMatch) && ReadFinite(ar, settings.matchStrength);
}

bool ReadBwGroup(CArchiveReader& ar, ToneSettings& settings)
{
    settings.hasBwGroup = true;
    // The final Skip passes over the writer's last end byte.
    return ReadFinite(ar, settings.bwWeightR) && ReadFinite(ar, settings.bwWeightG) &&
           ReadFinite(ar, settings.bwWeightB) && ReadFinite(ar, settings.ortonSize) && ar.Skip(1);
}

// The groups after the filter, each announced by a 0 byte; any other byte ends the stream.
bool ReadOptionalGroups(CArchiveReader& ar, ToneSettings& settings)
{
    std::uint8_t marker = 0;
    if (!ar.ReadByte(marker))
        return false;
    // Any byte other than 0 ends the record here; the later groups' flags stay false and their
    // fields keep their defaults, such as an equalizer range of 1.
    if (marker != kGroupFollows)
        return true;
    settings.hasEqualizerRange = true;
    if (!ReadIntIn(ar, settings.equalizerRange, 1, 2, "equalizer range neither 1 nor 2") ||
        !ar.ReadByte(marker))
        return false;
    if (marker != kGroupFollows)
        return true;
    if (!ReadColorGroup(ar, settings) || !ar.ReadByte(marker))
        return false;
    if (marker != kGroupFollows)
        return true;
    return ReadBwGroup(ar, settings);
}
}  // namespace

int ToneSettingsBlockSize(int method)
{
    // These counts must match what WriteToneSettings writes for each method.
    switch (method) {
    case -1: return 3;
    case 0: return 6;
    case 1: return 6;
    case 2: return 5;
    case 3: return 3;
    case 4: return 5;
    case 5: return 5;
    default: return 0;
    }
}

bool ReadToneSettings(CArchiveReader& ar, ToneSettings& settings)
{
    // Reading into a fresh record leaves settings untouched on failure, and a group the stream
    // lacks gets its defaults rather than the old values.
    ToneSettings read;
    const bool ok = ReadMethodGroup(ar, read) && ReadFinite(ar, read.gamma) && ReadCurve(ar, read.curves) &&
                    ReadCurve(ar, read.equalizer) && ReadCurve(ar, read.hueShift) && ReadFlag(ar, read.clarity) &&
                    ReadFlag(ar, read.dehaze) && ReadIntIn(ar, read.filter, 0, kMaxFilter, "filter out of range") &&
                    ReadOptionalGroups(ar, read);
    // This also catches a reader left failed by a step that still returned true.
    if (!ok || ar.Failed())
        return false;
    settings = std::move(read);
    return true;
}
