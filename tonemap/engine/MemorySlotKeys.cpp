/*
 * Writes and reads one memory slot in a key-value section: the method, the parameter fields that
 * have keys, the Light Mask for Eye Catching, and Hyper Vivid. Reading goes through SlotReader,
 * which checks each value and records the failing key. The caller's values change only when every
 * read passes, and ApplyMemorySlot then copies them into the engine. Many missing keys fall back
 * to the engine's current values.
 */
#include "tonemap/engine/MemorySlotKeys.h"
#include "tonemap/engine/ToneSettingsTransfer.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr const char* kMode = "Mode";
constexpr const char* kUseLightMask = "UseAB";
constexpr const char* kLightMaskChannel = "ABChannel";
constexpr const char* kLightMaskBlur = "ABBlur";
constexpr const char* kHyperVivid = "HyperVivid";

std::string IndexedKey(const char* prefix, std::size_t index)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s%zu", prefix, index);
    return key;
}

void WriteLightMask(const CToneMapEngine& engine, IKeyValueSection& section)
{
    section.SetValueInt(kLightMaskChannel, engine.m_nLightMaskChannel);
    section.SetValueFloat(kLightMaskBlur, engine.m_fLightMaskBlur);
    // All 256 table entries are written. The caller calls this only when the Light Mask is on, and
    // it clears that flag first when there is no table.
    for (std::size_t i = 0; i < 256; ++i)
        section.SetValueFloat(IndexedKey("ABvalue", i).c_str(), engine.m_pLightMaskLut[i]);
    for (std::size_t i = 0; i < engine.m_fLightMaskX.size(); ++i) {
        section.SetValueFloat(IndexedKey("ABcurveX", i).c_str(), engine.m_fLightMaskX[i]);
        section.SetValueFloat(IndexedKey("ABcurveY", i).c_str(), engine.m_fLightMaskY[i]);
    }
}

// The reads below fail with a reason; values stay untouched then.
class SlotReader {
public:
    explicit SlotReader(const IKeyValueSection& section) : m_section(section) {}

    // A missing key yields the fallback, which is range-checked like a stored value.
    bool Int(const char* key, int fallback, int lo, int hi, int& value)
    {
        const int v = m_section.GetValueInt(key, fallback);
        return Check(v >= lo && v <= hi, key, value, v);
    }
    bool Real(const char* key, double fallback, double& value)
    {
        const double v = m_section.GetValueFloat(key, fallback);
        return Check(std::isfinite(v), key, value, v);
    }
    bool RealIn(const char* key, double fallback, double lo, double hi, float& value)
    {
        double v = 0;
        if (!Real(key, fallback, v))
            return false;
        // NaN or infinity fails in Real, then the range is checked, and the float is stored only
        // after both pass.
        return Check(v >= lo && v <= hi, key, value, float(v));
    }
    bool Coordinate(const char* key, float& value)
    {
        double v = 0;
        if (!Real(key, -1.0, v))
            return false;
        // -1 is accepted besides 0..1; it is also the fallback, so a missing coordinate reads as
        // -1.
        return Check(v == -1.0 || (v >= 0.0 && v <= 1.0), key, value, float(v));
    }
    const std::string& Reason() const { return m_reason; }

private:
    template <typename T, typename V>
    bool Check(bool ok, const char* key, T& value, V v)
    {
        // Only the latest reason is kept, and the callers stop at the first failure, so it names
        // that key.
        if (!ok) {
            m_reason = std::string(key) + " out of range";
            return false;
        }
        value = T(v);
        return true;
    }

    const IKeyValueSection& m_section;
    std::string m_reason;
};

bool ReadLightMask(SlotReader& reader, const CToneMapEngine& engine, ToneLightMask& mask)
{
    // When the stored value is 0, the channel, blur, table and curve are not read.
    if (!reader.Int(kUseLightMask, 0, 0, 1, mask.enabled))
        return false;
    if (!mask.enabled)
        return true;
    if (!reader.Int(kLightMaskChannel, engine.m_nLightMaskChannel, 0, 3, mask.channel) ||
        !reader.RealIn(kLightMaskBlur, engine.m_fLightMaskBlur, 0.0, 20.0, mask.blur))
        return false;
    for (std::size_t i = 0; i < mask.table.size(); ++i)
        if (!reader.RealIn(IndexedKey("ABvalue", i).c_str(), double(float(i) / 255.0f), 0.0, 255.0, mask.table[i]))
            return false;
    for (std::size_t i = 0; i < mask.x.size(); ++i)
        if (!reader.Coordinate(IndexedKey("ABcurveX", i).c_str(), mask.x[i]) ||
            !reader.Coordinate(IndexedKey("ABcurveY", i).c_str(), mask.y[i]))
            return false;
    return true;
}
}  // namespace

void WriteMemorySlotKeys(CToneMapEngine& engine, IKeyValueSection& section)
{
    section.SetValueInt(kMode, engine.m_nMethod);
    // StoreSliderValues runs before the block is looked up, so the block written below reflects
    // it.
    engine.StoreSliderValues();
    const ParameterBlockLayout* layout = FindParameterBlockLayout(engine.m_nMethod);
    const ParameterBlock* block = engine.m_blocks.Find(engine.m_nMethod);
    if (layout && block)
        for (std::size_t f = 0; f < layout->fields.size(); ++f)
            if (layout->fields[f].key)
                section.SetValueFloat(layout->fields[f].key, block->values[f]);
    if (engine.m_nMethod == METHOD_EYE_CATCHING) {
        // The flag is cleared on the engine itself, so the saved 0 and the engine agree.
        if (!engine.m_pLightMaskLut)
            engine.m_bLightMask = 0;
        section.SetValueInt(kUseLightMask, engine.m_bLightMask);
        if (engine.m_bLightMask)
            WriteLightMask(engine, section);
    }
    section.SetValueInt(kHyperVivid, engine.m_bHyperVivid);
}

bool ReadMemorySlotKeys(const IKeyValueSection& section, const CToneMapEngine& engine, MemorySlotValues& values,
                        std::string& reason)
{
    SlotReader reader(section);
    // Reads go into a local copy, which is moved into values only when every read succeeds.
    MemorySlotValues read;
    bool ok = reader.Int(kMode, 0, METHOD_GRADIENT_DOMAIN, METHOD_HUMAN_EYE, read.method);
    if (ok) {
        const ParameterBlockLayout* layout = FindParameterBlockLayout(read.method);
        const ParameterBlock* block = engine.m_blocks.Find(read.method);
        // The block starts as the engine's current values for this method, one for each layout
        // field.
        read.block.assign(block->values.begin(), block->values.begin() + layout->fields.size());
        // The photographic gamma copy has no key and keeps its value.
        for (std::size_t f = 0; ok && f < layout->fields.size(); ++f)
            if (layout->fields[f].key)
                ok = reader.Real(layout->fields[f].key, block->values[f], read.block[f]);
    }
    if (ok && read.method == METHOD_EYE_CATCHING) {
        read.hasLightMask = true;
        ok = ReadLightMask(reader, engine, read.lightMask);
    }
    // The && chain stops at the first failure, so Reason names that key.
    ok = ok && reader.Int(kHyperVivid, engine.m_bHyperVivid, 0, 1, read.hyperVivid);
    if (!ok) {
        reason = reader.Reason();
        return false;
    }
    values = std::move(read);
    return true;
}

void ApplyMemorySlot(CToneMapEngine& engine, const MemorySlotValues& values)
{
    engine.m_nMethod = values.method;
    ApplyMethodBlock(engine, values.method, values.block);
    // The Light Mask is applied only for an Eye Catching slot; for other methods the engine's mask
    // stays as it was.
    if (values.hasLightMask)
        ApplyLightMask(engine, values.lightMask);
    engine.m_bHyperVivid = values.hyperVivid;
}
