/*
 * Writes a record in the order ReadToneSettings parses it: a 0 byte announces each group and a 255
 * byte closes it. All optional groups are written every time, whatever the record's has-flags say.
 */
#include "platform/archive/ToneSettings.h"

namespace {
constexpr std::uint8_t kGroupFollows = 0;
constexpr std::uint8_t kGroupEnd = 255;

void WriteLightMaskGroup(CArchiveWriter& ar, const ToneLightMask& mask)
{
    ar.WriteByte(kGroupFollows);
    ar.WriteInt32(mask.enabled);
    // Only an enabled mask carries a body and its own end byte. The reader skips one end byte for
    // a disabled mask and two for an enabled one.
    if (mask.enabled) {
        ar.WriteInt32(mask.channel);
        ar.WriteFloat(mask.blur);
        for (float entry : mask.table)
            ar.WriteFloat(entry);
        for (std::size_t i = 0; i < mask.x.size(); ++i) {
            ar.WriteFloat(mask.x[i]);
            ar.WriteFloat(mask.y[i]);
        }
        ar.WriteByte(kGroupEnd);
    }
}

void WriteCurve(CArchiveWriter& ar, const ToneCurve& curve)
{
    ar.WriteInt32(curve.enabled);
    ar.WriteInt32(std::int32_t(curve.points.size()));
    for (const CurvePoint& point : curve.points) {
        ar.WriteDouble(point.x);
        ar.WriteDouble(point.y);
    }
}
}  // namespace

void WriteToneSettings(CArchiveWriter& ar, const ToneSettings& settings)
{
    ar.WriteInt32(settings.method);
    const int count = ToneSettingsBlockSize(settings.method);
    for (int i = 0; i < count; ++i)
        ar.WriteDouble(std::size_t(i) < settings.block.size() ? settings.block[std::size_t(i)] : 0.0);
    if (settings.method == 0)
        WriteLightMaskGroup(ar, settings.lightMask);
    // A method outside -1..5 has no block and gets no end byte; every method the reader accepts
    // gets one.
    if (count > 0)
        ar.WriteByte(kGroupEnd);
    ar.WriteDouble(settings.gamma);
    WriteCurve(ar, settings.curves);
    WriteCurve(ar, settings.equalizer);
    WriteCurve(ar, settings.hueShift);
    ar.WriteInt32(settings.clarity);
    ar.WriteInt32(settings.dehaze);
    ar.WriteInt32(settings.filter);
    ar.WriteByte(kGroupFollows);
    ar.WriteInt32(settings.equalizerRange);
    ar.WriteByte(kGroupFollows);
    ar.WriteInt32(settings.hyperVivid);
    ar.WriteString(settings.matchProfile);
    ar.WriteInt32(settings.colorMatch);
    ar.WriteFloat(settings.matchStrength);
    ar.WriteByte(kGroupFollows);
    ar.WriteFloat(settings.bwWeightR);
    ar.WriteFloat(settings.bwWeightG);
    ar.WriteFloat(settings.bwWeightB);
    ar.WriteFloat(settings.ortonSize);
    // This is the end byte that ReadBwGroup skips.
    ar.WriteByte(kGroupEnd);
}
