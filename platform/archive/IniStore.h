#pragma once
// The INI-style store behind the memory bar ("memory.ini"): sections and keys kept in the
// order they were first set, names compared exactly, the first match taken. Reading is
// forgiving about hand edits (spaces, CR LF or LF, a byte-order mark, blanks after a header),
// and the store writes back exactly what it read: every line in its place (a section's second
// block stays where it stands, its keys still count as the section's), each with its own line
// end, and the last line with or without one as it was. Lines the store does not use
// (comments, empty lines, lines without "=", over-long lines, a key's earlier values) are kept
// as they were. New lines take the first line's end; a new store writes CR LF lines.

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
        std::string end;   // its line end as read: "\r\n", "\n", or "" for a last line without one
        int block = 0;     // the block of the file it stands in
    };
    // A section's keys and kept lines, from all its blocks in file order.
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        int firstBlock = 0;
    };

    // Files beyond this are ignored as a whole; lines beyond kMaxLine are kept, not read.
    static constexpr std::size_t kMaxFile = 1024 * 1024;
    static constexpr std::size_t kMaxLine = 64 * 1024;

    // Adds what the file holds to the store. False (store unchanged) when the file is
    // missing, unreadable or too large; `reason` says which.
    bool ReadFile(const std::string& path, std::string* reason = nullptr);
    void ReadText(std::string_view text);
    // The store as the file holds it: every line read, in its place and with its line end; a
    // section the program made is "[name]", its keys and an empty line.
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
    // A header and the lines up to the next one; the first block of a file may have no header.
    struct Block {
        int id = 0;
        std::string section;
        std::string header;  // the header line as read
        std::string end;     // its line end
        bool made = false;   // the program made it: written as "[name]", its keys and an empty line
    };

    // text is the line as read, without its end; bomFree is the same without a leading byte-order mark.
    void ReadLine(std::string_view text, std::string_view bomFree, std::string_view end, int& section);
    int AddSection(const std::string& name, int block);
    int AddBlock(const std::string& section, std::string_view header, std::string_view end, bool made);
    void KeepLine(int section, std::string_view text, std::string_view end);
    // Where a new key of the section goes: after its last line that is not empty.
    std::size_t InsertionPoint(const Section& section) const;

    std::vector<Section> m_sections;
    std::vector<Block> m_blocks;  // in file order, the program's sections behind
    int m_nextBlock = 0;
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
