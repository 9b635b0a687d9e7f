#pragma once
// One section of a key/value store (a memory slot of "memory.ini"): what the slot writer and
// reader of the tone-mapping settings need, whatever holds the values.

class IKeyValueSection {
public:
    virtual ~IKeyValueSection() = default;
    // Integers are stored "%d", reals "%e".
    virtual void SetValueInt(const char* key, int value) = 0;
    virtual void SetValueFloat(const char* key, double value) = 0;
    // defaultValue when the key is missing or empty.
    virtual int GetValueInt(const char* key, int defaultValue) const = 0;
    virtual double GetValueFloat(const char* key, double defaultValue) const = 0;
};
