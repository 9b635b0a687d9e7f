#pragma once
// A memory slot's keys: the current method's parameter block under its field names, the light
// mask of Eye Catching and the vivid formula, written into and read from one section of a
// key/value store. Reading checks every value before anything is applied.

#include "platform/archive/KeyValueSection.h"
#include "platform/archive/ToneSettings.h"
#include "tonemap/engine/ToneMapEngine.h"

#include <string>
#include <vector>

struct MemorySlotValues {
    int method = 0;
    std::vector<double> block;  // the method's fields in block order
    bool hasLightMask = false;  // method 0 only
    ToneLightMask lightMask;
    int hyperVivid = 0;
};

// Stores the rows into the current block, then writes "Mode", the block's keys (not
// Photographic's gamma copy), for Eye Catching "UseAB" and, when on, the mask, then "HyperVivid".
// Keys of other methods already in the section stay.
void WriteMemorySlotKeys(CToneMapEngine& engine, IKeyValueSection& section);
// Reads a slot; a missing key keeps the engine's current value (the mask table i / 255, points
// -1). False, with reason set, when a value is out of its range or not finite.
bool ReadMemorySlotKeys(const IKeyValueSection& section, const CToneMapEngine& engine, MemorySlotValues& values,
                        std::string& reason);
// Sets the method, its block (rows kept to their ranges), the mask and the vivid formula.
void ApplyMemorySlot(CToneMapEngine& engine, const MemorySlotValues& values);
