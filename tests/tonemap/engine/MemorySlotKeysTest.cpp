/*
 * Tests how an engine's settings are stored under string keys and recalled. FakeSection keeps
 * every value as a double in a map, so a value read as an int is truncated. Recall follows the
 * order callers need: ReadMemorySlotKeys validates everything into MemorySlotValues, and only on
 * success does ApplyMemorySlot write into the engine, followed by LoadSliderValues. The tests
 * cover which keys a method writes, two methods sharing a section, missing keys, rejected values
 * and clamping.
 */
#include "tonemap/engine/MemorySlotKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {
// A section in memory; values kept as the store would print them back.
class FakeSection : public IKeyValueSection {
public:
    void SetValueInt(const char* key, int value) override { m_values[key] = value; }
    void SetValueFloat(const char* key, double value) override { m_values[key] = value; }
    int GetValueInt(const char* key, int defaultValue) const override
    {
        const auto found = m_values.find(key);
        // A missing key yields the caller's default; a present value is converted to int,
        // truncating toward zero.
        return found == m_values.end() ? defaultValue : int(found->second);
    }
    double GetValueFloat(const char* key, double defaultValue) const override
    {
        const auto found = m_values.find(key);
        return found == m_values.end() ? defaultValue : found->second;
    }
    std::map<std::string, double> m_values;
};

bool Recall(const FakeSection& section, CToneMapEngine& engine)
{
    MemorySlotValues values;
    std::string reason;
    // On failure the engine is left untouched, because ApplyMemorySlot is never reached.
    if (!ReadMemorySlotKeys(section, engine, values, reason))
        return false;
    ApplyMemorySlot(engine, values);
    engine.LoadSliderValues();
    return true;
}
}  // namespace

TEST(MemorySlotKeysTest, WritesTheMethodsKeysAndNotPhotographicsGammaCopy)
{
    CToneMapEngine engine;
    engine.m_nMethod = METHOD_PHOTOGRAPHIC;
    engine.m_dRow1 = 0.5;
    FakeSection section;
    WriteMemorySlotKeys(engine, section);
    // Photographic with row 1 at 0.5 writes six keys, with row 1 under Brighness and no light-mask
    // key such as UseAB.
    EXPECT_EQ(section.m_values.size(), 6u);  // Mode, four fields, HyperVivid
    EXPECT_EQ(section.m_values["Mode"], 4);
    EXPECT_EQ(section.m_values["Brighness"], 0.5);
    EXPECT_EQ(section.m_values.count("UseAB"), 0u);
}

// Method 0 and then method 2 stored into one section: both groups stay, "Mode" says 2, and a
// recall applies only the method-2 group.
TEST(MemorySlotKeysTest, TwoMethodsInOneSlotRecallOnlyTheLastOne)
{
    CToneMapEngine engine;
    engine.m_nMethod = METHOD_EYE_CATCHING;
    engine.LoadSliderValues();
    engine.m_dRow1 = 25.0;
    FakeSection section;
    WriteMemorySlotKeys(engine, section);
    // Writing a second method into the same section adds that method's keys and overwrites Mode,
    // so both groups coexist.
    engine.m_nMethod = METHOD_SMOOTH_COMPRESSOR;
    engine.LoadSliderValues();
    engine.m_dRow1 = -2.0;
    WriteMemorySlotKeys(engine, section);
    EXPECT_EQ(section.m_values["Mode"], 2);
    EXPECT_EQ(section.m_values["UseAB"], 0);
    EXPECT_EQ(section.m_values["Middle"], -2.0);

    CToneMapEngine fresh;
    ASSERT_TRUE(Recall(section, fresh));
    EXPECT_EQ(fresh.m_nMethod, METHOD_SMOOTH_COMPRESSOR);
    EXPECT_EQ(fresh.m_dRow1, -2.0);
    // 17 is the eye-catching default that LoadSliderValues provides, not the 25 written earlier,
    // so the method-0 group was not applied.
    EXPECT_EQ(fresh.m_blocks.Find(METHOD_EYE_CATCHING)->values[0], 17.0);
}

TEST(MemorySlotKeysTest, MissingKeysKeepCurrentValuesAndTheMaskDefaults)
{
    FakeSection section;
    // Only Mode, Radius and UseAB are present. Row 3 takes 9 and row 1 keeps the default 17. UseAB
    // alone still switches the mask on with a table whose entry 51 holds 51/255, x slot 0 stays
    // empty, and the absent HyperVivid keeps the engine's 1.
    section.m_values = {{"Mode", 0}, {"Radius", 9.0}, {"UseAB", 1}};
    CToneMapEngine engine;
    engine.m_bHyperVivid = 1;
    ASSERT_TRUE(Recall(section, engine));
    EXPECT_EQ(engine.m_dRow3, 9.0);
    EXPECT_EQ(engine.m_dRow1, 17.0);
    EXPECT_EQ(engine.m_bLightMask, 1);
    ASSERT_TRUE(engine.m_pLightMaskLut);
    EXPECT_EQ(engine.m_pLightMaskLut[51], 51.0f / 255.0f);
    EXPECT_EQ(engine.m_fLightMaskX[0], -1.0f);
    EXPECT_EQ(engine.m_bHyperVivid, 1);
}

TEST(MemorySlotKeysTest, BadValuesChangeNothing)
{
    // Modes 6 and -2, an infinite Middle, ABChannel 4, ABBlur 25, ABvalue3 300, a curve y of 1.5
    // and HyperVivid 2 must each make the whole recall fail.
    const std::map<std::string, double> cases[] = {
        {{"Mode", 6}},
        {{"Mode", -2}},
        {{"Mode", 2}, {"Middle", std::numeric_limits<double>::infinity()}},
        {{"Mode", 0}, {"UseAB", 1}, {"ABChannel", 4}},
        {{"Mode", 0}, {"UseAB", 1}, {"ABBlur", 25}},
        {{"Mode", 0}, {"UseAB", 1}, {"ABvalue3", 300}},
        {{"Mode", 0}, {"UseAB", 1}, {"ABcurveY2", 1.5}},
        {{"Mode", 1}, {"HyperVivid", 2}},
    };
    for (const auto& values : cases) {
        FakeSection section;
        section.m_values = values;
        CToneMapEngine engine;
        EXPECT_FALSE(Recall(section, engine)) << values.begin()->first;
        // After a failed recall the fresh engine keeps its initial eye-catching method and has no
        // light-mask table.
        EXPECT_EQ(engine.m_nMethod, METHOD_EYE_CATCHING);
        EXPECT_FALSE(engine.m_pLightMaskLut);
    }
}

// Rows recalled from a slot are kept to the method's ranges.
TEST(MemorySlotKeysTest, RecalledRowsAreClamped)
{
    FakeSection section;
    // For mode 1, Brighness 80 comes down to 50 and Smooth -1 goes up to 0 instead of being
    // rejected, unlike the infinite Middle above.
    section.m_values = {{"Mode", 1}, {"Brighness", 80.0}, {"Smooth", -1.0}};
    CToneMapEngine engine;
    ASSERT_TRUE(Recall(section, engine));
    EXPECT_EQ(engine.m_dRow1, 50.0);
    EXPECT_EQ(engine.m_dRow6, 0.0);
}
