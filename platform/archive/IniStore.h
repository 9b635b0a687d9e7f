#pragma once
// The INI-style store behind the memory bar ("memory.ini"): sections and keys kept in the
// order they were first set, names compared exactly, the first match taken. Reading is
// forgiving about hand edits (comments, spaces, CR LF or LF); writing always gives CR LF
// lines with C-locale numbers.

#include "platform/archive/KeyValueSection.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CIniStore {
public:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    // Files beyond this are ignored as a whole; lines beyond kMaxLine are skipped.
    static constexpr std::size_t kMaxFile = 1024 * 1024;
    static constexpr std::size_t kMaxLine = 64 * 1024;

    // Adds what the file holds to the store. False (store unchanged) when the file is
    // missing, unreadable or too large; `reason` says which.
    bool ReadFile(const std::string& path, std::string* reason = nullptr);
    void ReadText(std::string_view text);
    // The store as the file holds it: CR LF lines, an empty line after every section.
    std::string Text() const;
    // Replaces the file only once the whole text is written; never through a link, and never
    // with a text longer than ReadFile takes (false, the file untouched).
    bool WriteFile(const std::string& path) const;

    bool SetValue(const std::string& section, const std::string& key, const std::string& value, bool create);
    // Null when the section or key is missing.
    const std::string* FindValue(const std::string& section, const std::string& key) const;
    bool DeleteSection(const std::string& section);
    int FindSection(const std::string& name) const;
    int FindKey(int section, const std::string& key) const;
    const std::vector<Section>& Sections() const { return m_sections; }
    void Clear();

private:
    using NameIndex = std::unordered_map<std::string, std::size_t>;

    void ReadLine(std::string_view line, std::string& section);

    std::vector<Section> m_sections;
    // Where each section, and each key of a section, stands: a large file reads in linear time.
    NameIndex m_sectionIndex;
    std::vector<NameIndex> m_keyIndex;  // one per section, in m_sections' order
};

// One section of a store, as the memory-slot writer and reader see it.
class CIniSection : public IKeyValueSection {
public:
    CIniSection(CIniStore& store, std::string name) : m_store(store), m_name(std::move(name)) {}
    void SetValueInt(const char* key, int value) override;
    void SetValueFloat(const char* key, double value) override;
    int GetValueInt(const char* key, int defaultValue) const override;
    double GetValueFloat(const char* key, double defaultValue) const override;

private:
    CIniStore& m_store;
    std::string m_name;
};

// Number text as the store writes and reads it, independent of the process's locale:
// "%d", "%e", and reading like atoi / atof ("1.7e+001" and "1.7e+01" alike; not a number: 0).
std::string IniIntText(int value);
std::string IniRealText(double value);
int IniParseInt(std::string_view text);
double IniParseReal(std::string_view text);
