#pragma once
// The INI-style store behind the memory bar ("memory.ini"): sections and keys kept in the
// order they were first set, names compared exactly, the first match taken. Reading is
// forgiving about hand edits (spaces, CR LF or LF), and every line read comes back when the
// store is written: lines the store does not use (comments, empty lines, lines without "=",
// over-long lines, a key's earlier values) are kept as they were, a section's lines stay in
// it, and the file keeps its own line ends. A new store writes CR LF lines.

#include "platform/archive/KeyValueSection.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CIniStore {
public:
    // A key and its value, or (kept) a line the store does not use, in line.
    struct Entry {
        std::string key;
        std::string value;
        bool kept = false;
        std::string line;  // the line as read, written again while the value is unchanged
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        bool read = false;   // came from a file: its lines are written as they were
        std::string header;  // the header line as read ("" for the lines before any header)
    };

    // Files beyond this are ignored as a whole; lines beyond kMaxLine are kept, not read.
    static constexpr std::size_t kMaxFile = 1024 * 1024;
    static constexpr std::size_t kMaxLine = 64 * 1024;

    // Adds what the file holds to the store. False (store unchanged) when the file is
    // missing, unreadable or too large; `reason` says which.
    bool ReadFile(const std::string& path, std::string* reason = nullptr);
    void ReadText(std::string_view text);
    // The store as the file holds it: every line read, in the file's line ends; a section the
    // program made is "[name]", its keys and an empty line.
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

    void ReadLine(std::string_view line, int& section);
    int AddSection(const std::string& name);
    void KeepLine(int section, std::string_view line);
    // Where a new key of the section goes: after its last line that is not empty.
    std::size_t InsertionPoint(const Section& section) const;

    std::vector<Section> m_sections;
    std::string m_lineEnd = "\r\n";
    bool m_lineEndKnown = false;
    // Where each section, and each key of a section, stands: a large file reads in linear time.
    NameIndex m_sectionIndex;
    std::vector<NameIndex> m_keyIndex;  // one per section, in m_sections' order; kept lines are not in it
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
