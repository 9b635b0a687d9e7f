/*
 * Tests how tone settings move between a CToneMapEngine and a serialized stream.
 * CaptureToneSettings reads an engine into a ToneSettings value, WriteToneSettings and
 * ReadToneSettings carry that value through an archive, and ApplyToneSettings puts it into another
 * engine. The tests check four things: stream block sizes against the engine's parameter layouts,
 * that capture, apply and capture again give the same bytes, that applied rows and gamma are
 * clamped, and that pseudo-HDR mode and groups flagged missing limit what apply changes.
 */
#include "tonemap/engine/ToneSettingsTransfer.h"

#include <gtest/gtest.h>

namespace {
// The value is written and then read back from the writer's bytes. A failed read is a non-fatal
// failure that prints the reader's error, and the test then gets the default-constructed value.
ToneSettings RoundTrip(const ToneSettings& settings)
{
    CArchiveWriter writer;
    WriteToneSettings(writer, settings);
    CArchiveReader reader(writer.Bytes());
    ToneSettings read;
    EXPECT_TRUE(ReadToneSettings(reader, read)) << reader.Error();
    return read;
}

// Points are added in the given order, and the lookup is rebuilt last so that it reflects them.
void SetCurve(CCurveTable& table, std::initializer_list<CurvePoint> points)
{
    table.ClearPoints();
    for (const CurvePoint& p : points)
        table.AddPoint(p.x, p.y);
    table.BuildLut();
}
}  // namespace

// The stream knows the block sizes on its own; they must match the engine's blocks.
TEST(ToneSettingsTransferTest, StreamBlockSizesMatchTheParameterBlocks)
{
    for (const ParameterBlockLayout& layout : ParameterBlockLayouts())
        EXPECT_EQ(ToneSettingsBlockSize(layout.method), int(layout.fields.size())) << layout.method;
    // Method id 6 must report a zero block size.
    EXPECT_EQ(ToneSettingsBlockSize(6), 0);
}

// What "S" captures from one engine, "L" puts into a fresh one, and it captures the same again.
TEST(ToneSettingsTransferTest, CaptureApplyCaptureIsStable)
{
    CToneMapEngine source;
    source.m_nMethod = METHOD_EYE_CATCHING;
    source.m_dRow1 = 21.5;
    source.m_dRow4 = 0.75;
    // The rows are stored before capture, and the target reads them back only after
    // LoadSliderValues.
    source.StoreSliderValues();
    // Entry i holds 255 - i, so after transfer entry 10 is expected to read 245.
    source.m_pLightMaskLut = std::make_unique<float[]>(257);
    for (int i = 0; i < 256; ++i)
        source.m_pLightMaskLut[i] = float(255 - i);
    source.m_bLightMask = 1;
    source.m_nLightMaskChannel = 3;
    source.m_fLightMaskBlur = 4.0f;
    source.m_fLightMaskX[0] = 0.25f;
    source.m_dGamma = 1.37;
    source.m_bCurves = 1;
    SetCurve(source.m_curveCurves, {{0, 0}, {0.4, 0.6}, {1, 1}});
    source.m_nFilter = 12;
    source.m_nEqualizerRange = 2;
    source.m_bHyperVivid = 1;
    source.m_fBwWeightG = 0.8f;

    // The captured value passes through the archive before it is applied, so the checks below also
    // cover serialization.
    const ToneSettings captured = RoundTrip(CaptureToneSettings(source));
    CToneMapEngine target;
    ApplyToneSettings(target, captured);
    target.LoadSliderValues();
    EXPECT_EQ(target.m_dRow1, 21.5);
    EXPECT_EQ(target.m_dRow4, 0.75);
    EXPECT_EQ(target.m_pLightMaskLut[10], 245.0f);
    EXPECT_EQ(target.m_curveCurves.GetPoints().size(), 3u);
    // A gamma of 1.37 arrives as slider position 137, which is gamma × 100.
    EXPECT_EQ(target.m_nGammaPos, 137);
    EXPECT_EQ(target.m_nFilter, 12);

    // Writing the target's fresh capture must give the same bytes as writing the applied value, so
    // apply neither drops nor alters anything.
    CArchiveWriter first, second;
    WriteToneSettings(first, captured);
    WriteToneSettings(second, CaptureToneSettings(target));
    EXPECT_EQ(first.Bytes(), second.Bytes());
}

TEST(ToneSettingsTransferTest, ApplyingKeepsRowsAndGammaToTheirRanges)
{
    ToneSettings s = CaptureToneSettings(CToneMapEngine());
    s.method = METHOD_HUMAN_EYE;
    // The block order is not the row order. Brightness 100 is clamped to 28 in row 1 and
    // Saturation -3 to 0 in row 2. Radius 1e9 becomes 30 in row 3, Strength stays 0.2 in row 4,
    // and Vivid 0.5 lands in row 5.
    s.block = {100.0, -3.0, 0.5, 1e9, 0.2};  // Brighness, Saturation, Vivid, Radius, Strength
    s.gamma = 9.0;
    CToneMapEngine engine;
    ApplyToneSettings(engine, s);
    engine.LoadSliderValues();
    EXPECT_EQ(engine.m_dRow1, 28.0);
    EXPECT_EQ(engine.m_dRow2, 0.0);
    EXPECT_EQ(engine.m_dRow3, 30.0);
    EXPECT_EQ(engine.m_dRow4, 0.2);
    EXPECT_EQ(engine.m_dRow5, 0.5);
    // Gamma 9.0 is clamped to 2.6, which is position 260.
    EXPECT_EQ(engine.m_dGamma, 2.6);
    EXPECT_EQ(engine.m_nGammaPos, 260);
}

// A gamma stored as position / 100 comes back at its position, whatever the rounding of x 100.
TEST(ToneSettingsTransferTest, GammaPositionsSurviveTheRoundTrip)
{
    // position / 100.0 is inexact in binary, so multiplying back by 100 can fall just below the
    // integer (0.57 gives 56.999…). Apply must round to recover each position.
    for (int position : {57, 115, 130, 201, 255}) {
        ToneSettings s = CaptureToneSettings(CToneMapEngine());
        s.gamma = position / 100.0;
        CToneMapEngine engine;
        ApplyToneSettings(engine, s);
        EXPECT_EQ(engine.m_nGammaPos, position);
    }
}

// Pseudo-HDR mode has Eye Catching and Ultra-Contrast only; matching never switches on
// without a profile the program has read.
TEST(ToneSettingsTransferTest, PseudoHdrTakesOnlyItsMethodsAndMatchingStaysOff)
{
    // Every method id, including -1, must end as Eye Catching in pseudo-HDR mode. Colour matching
    // must stay off with an empty profile, even though the settings ask for it and name a profile.
    for (int method : {-1, 2, 3, 4, 5}) {
        ToneSettings s = CaptureToneSettings(CToneMapEngine());
        s.method = method;
        s.block.assign(std::size_t(ToneSettingsBlockSize(method)), 1.0);
        s.colorMatch = 1;
        s.matchProfile = "/elsewhere/profile.cmf";
        CToneMapEngine engine;
        engine.m_bPseudoHdr = 1;
        ApplyToneSettings(engine, s);
        EXPECT_EQ(engine.m_nMethod, METHOD_EYE_CATCHING) << method;
        EXPECT_EQ(engine.m_bColorMatch, 0);
        EXPECT_TRUE(engine.m_matchProfile.empty());
    }
}

TEST(ToneSettingsTransferTest, MissingGroupsKeepTheEngineValues)
{
    ToneSettings s = CaptureToneSettings(CToneMapEngine());
    s.method = METHOD_SMOOTH_COMPRESSOR;
    s.block.assign(5, 1.0);
    // With these three groups flagged absent, their values (range 2, hyper vivid 1, red weight
    // 0.9) must be ignored. The engine keeps 1, its own 0 and 0.3.
    s.hasEqualizerRange = s.hasColorGroup = s.hasBwGroup = false;
    s.equalizerRange = 2;
    s.hyperVivid = 1;
    s.bwWeightR = 0.9f;
    CToneMapEngine engine;
    engine.m_bHyperVivid = 0;
    ApplyToneSettings(engine, s);
    EXPECT_EQ(engine.m_nEqualizerRange, 1);
    EXPECT_EQ(engine.m_bHyperVivid, 0);
    EXPECT_EQ(engine.m_fBwWeightR, 0.3f);
}
