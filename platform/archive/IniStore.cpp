/*
 * Keeps an INI file as sections of entries so it can be written back with untouched lines,
 * comments and line endings as read. Reading splits the text into lines, each header opening a
 * block; entries record their block and their original line, and duplicates, comments and
 * malformed lines are kept verbatim. Text walks the blocks in order and each takes the next run of
 * its section's entries, so entries must stay grouped by block. m_sectionIndex and m_keyIndex map
 * names to vector positions and are adjusted whenever a vector shifts.
 */
#include "platform/archive/IniStore.h"

#include "platform/base/FileFailure.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SafeFileWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The number part of a value the way atoi / atof see it: leading blanks and one '+' skipped.
std::string_view NumberStart(std::string_view text)
{
    text = TrimLeft(text);
    // "+5" becomes "5" for from_chars, which accepts no plus sign; "+-5" keeps its '+' and so
    // reads as 0.
    if (!text.empty() && text.front() == '+' && text.size() > 1 && text[1] != '-')
        text.remove_prefix(1);
    return text;
}
}  // namespace

// The text is parsed into whatever the store already holds, nothing is cleared here; reason is
// written only on failure.
bool CIniStore::ReadFile(const std::string& path, std::string* reason)
{
    auto fail = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    std::vector<std::uint8_t> bytes;
    switch (ReadSmallRegularFile(path, kMaxFile, bytes)) {
    case SmallFileRead::kRead: break;
    case SmallFileRead::kCannotOpen: return fail("cannot open the file");
    case SmallFileRead::kCannotRead: return fail("cannot read the file");
    case SmallFileRead::kTooLarge: return fail("the file is larger than 1 MiB");
    }
    const std::string text(bytes.begin(), bytes.end());
    ReadText(text);
    return true;
}

void CIniStore::ReadText(std::string_view text)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    bool first = true;
    int section = -1;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        std::string_view end = newline == std::string_view::npos ? std::string_view() : text.substr(newline, 1);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // A "\r\n" ending shows as a '\r' left on the line; end then spans both bytes of the
        // source, so "a=1\r\n" gives line "a=1" and end "\r\n". A last line with no '\n' gets an
        // empty end.
        if (!end.empty() && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            end = std::string_view(line.data() + line.size(), 2);
        }
        // The first ending seen becomes the one written for new lines and after a final line that
        // had none.
        if (!m_lineEndKnown && !end.empty()) {
            m_lineEnd.assign(end);
            m_lineEndKnown = true;
        }
        std::string_view bomFree = line;
        // Only the first line loses a byte order mark, and only for parsing: line keeps it, so
        // writing restores it.
        if (first && bomFree.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            bomFree.remove_prefix(kByteOrderMark.size());
        first = false;
        ReadLine(line, bomFree, end, section);
    }
}

void CIniStore::ReadLine(std::string_view text, std::string_view bomFree, std::string_view end, int& section)
{
    std::string_view content = TrimRight(TrimLeft(bomFree));
    // A line longer than kMaxLine is never a header or an entry; it is kept as text.
    const bool header = text.size() <= kMaxLine && !content.empty() && content.front() == '[' && content.back() == ']';
    if (header) {
        // Every leading '[' and trailing ']' goes: "[[Main]]" names section Main.
        while (!content.empty() && content.front() == '[')
            content.remove_prefix(1);
        while (!content.empty() && content.back() == ']')
            content.remove_suffix(1);
        const std::string name(content);
        // Each header opens a new block even for a section seen before, so a section split across
        // the file is written back in both places.
        const int block = AddBlock(name, text, end, false);
        section = FindSection(name);
        if (section < 0)
            section = AddSection(name, block);
        return;
    }
    // Lines before any header go to the unnamed section, in a block with no header line, which
    // Text writes without one.
    if (section < 0) {
        const int block = AddBlock(std::string(), {}, {}, false);
        section = FindSection(std::string());
        if (section < 0)
            section = AddSection(std::string(), block);
    }
    const std::size_t equals = content.find('=');
    // Blank lines, ';' comments and lines without '=' are kept verbatim in the current block.
    if (text.size() > kMaxLine || content.empty() || content.front() == ';' || equals == std::string_view::npos) {
        KeepLine(section, text, end);
        return;
    }
    // The key loses trailing blanks and the value leading ones: "a = 1" gives key "a" and value
    // "1", while the original line is kept for writing.
    const std::string key(TrimRight(content.substr(0, equals)));
    Section& target = m_sections[std::size_t(section)];
    NameIndex& keys = m_keyIndex[std::size_t(section)];
    // A key seen again keeps the last value; the earlier line stays as it was.
    if (const auto found = keys.find(key); found != keys.end()) {
        Entry& earlier = target.entries[found->second];
        // An earlier entry whose line was cleared by SetValue gets key=value text, so as a kept
        // line it still writes its last value.
        if (earlier.line.empty())
            earlier.line = earlier.key + "=" + earlier.value;
        earlier.kept = true;
        keys.erase(found);
    }
    target.entries.push_back({key, std::string(TrimLeft(content.substr(equals + 1))), false, std::string(text),
                              std::string(end), m_blocks.back().id});
    keys.emplace(key, target.entries.size() - 1);
}

// Appends the section and its key map together, so m_sections and m_keyIndex share indexes.
int CIniStore::AddSection(const std::string& name, int block)
{
    m_sections.push_back({name, {}, block});
    m_keyIndex.emplace_back();
    m_sectionIndex.emplace(name, m_sections.size() - 1);
    return int(m_sections.size()) - 1;
}

// Block ids only grow, even across Clear, so an entry's block id never matches a later block.
int CIniStore::AddBlock(const std::string& section, std::string_view header, std::string_view end, bool made)
{
    m_blocks.push_back({m_nextBlock++, section, std::string(header), std::string(end), made});
    return m_blocks.back().id;
}

void CIniStore::KeepLine(int section, std::string_view text, std::string_view end)
{
    m_sections[std::size_t(section)].entries.push_back(
        {{}, {}, true, std::string(text), std::string(end), m_blocks.back().id});
}

// Stops before the section's trailing whitespace-only kept lines, so a new key lands before the
// blank lines that end the section.
std::size_t CIniStore::InsertionPoint(const Section& section) const
{
    std::size_t point = section.entries.size();
    while (point > 0 && section.entries[point - 1].kept && TrimLeft(section.entries[point - 1].line).empty())
        --point;
    return point;
}

std::string CIniStore::Text() const
{
    std::string text;
    bool lineOpen = false;  // the last line written had no end of its own
    auto put = [&](const std::string& line, const std::string& end) {
        // A file whose last line had no ending gets m_lineEnd before anything follows it.
        if (lineOpen)
            text += m_lineEnd;
        text += line;
        text += end;
        lineOpen = end.empty();
    };
    // A section's entries stand in the order of its blocks, so each block takes the next run.
    std::vector<std::size_t> next(m_sections.size(), 0);
    for (const Block& block : m_blocks) {
        const int s = FindSection(block.section);
        if (s < 0)
            continue;
        const std::vector<Entry>& entries = m_sections[std::size_t(s)].entries;
        std::size_t& e = next[std::size_t(s)];
        // A block made by SetValue is written only when it has entries: "[name]", its entries,
        // then one blank line.
        if (block.made && (e == entries.size() || entries[e].block != block.id))
            continue;
        if (block.made)
            put("[" + block.section + "]", m_lineEnd);
        else if (!block.header.empty())
            put(block.header, block.end);
        for (; e < entries.size() && entries[e].block == block.id; ++e) {
            const Entry& entry = entries[e];
            // An entry keeps its original line until SetValue changes its value; then it is
            // written as key=value.
            put(entry.kept || !entry.line.empty() ? entry.line : entry.key + "=" + entry.value, entry.end);
        }
        if (block.made)
            put({}, m_lineEnd);
    }
    return text;
}

bool CIniStore::WriteFile(const std::string& path) const
{
    const std::string text = Text();
    // Oversized text is refused before writing, so the file on disk stays as it was.
    if (text.size() > kMaxFile) {
        NoteFileFailure(FileProblem::kTooLarge, path);
        return false;
    }
    return WriteFileSafely(path, text.data(), text.size(), LinkRule::kRefuse);
}

bool CIniStore::SetValue(const std::string& section, const std::string& key, const std::string& value, bool create)
{
    int s = FindSection(section);
    if (s < 0) {
        // Without create, a missing section or key changes nothing and returns false.
        if (!create)
            return false;
        s = AddSection(section, AddBlock(section, {}, {}, true));
    }
    Section& target = m_sections[std::size_t(s)];
    const int k = FindKey(s, key);
    if (k >= 0) {
        Entry& entry = target.entries[std::size_t(k)];
        // Setting the same value keeps the original line with its spacing; a different one drops
        // it so Text writes key=value.
        if (entry.value != value)
            entry.line.clear();
        entry.value = value;
        return true;
    }
    if (!create)
        return false;
    // Only kept empty lines follow the insertion point, so no indexed key moves; the new line
    // joins the block of the line before it.
    const std::size_t point = InsertionPoint(target);
    // At point 0 the section has no entries before the insertion, so the entry joins the section's
    // first block.
    const int block = point > 0 ? target.entries[point - 1].block : target.firstBlock;
    target.entries.insert(target.entries.begin() + std::ptrdiff_t(point), Entry{key, value, false, {}, m_lineEnd, block});
    m_keyIndex[std::size_t(s)].emplace(key, point);
    return true;
}

const std::string* CIniStore::FindValue(const std::string& section, const std::string& key) const
{
    const int s = FindSection(section);
    const int k = FindKey(s, key);
    return k < 0 ? nullptr : &m_sections[std::size_t(s)].entries[std::size_t(k)].value;
}

bool CIniStore::DeleteSection(const std::string& section)
{
    const int s = FindSection(section);
    if (s < 0)
        return false;
    // Erasing shifts later sections down one; the loop below lowers their indexes to match, and
    // block ids in entries are unaffected.
    m_sections.erase(m_sections.begin() + s);
    m_keyIndex.erase(m_keyIndex.begin() + s);
    std::erase_if(m_blocks, [&section](const Block& block) { return block.section == section; });
    m_sectionIndex.erase(section);
    for (auto& [name, index] : m_sectionIndex)
        if (index > std::size_t(s))
            --index;
    return true;
}

void CIniStore::Clear()
{
    // Back to the default "\r\n" until a read meets a line ending; m_nextBlock keeps counting.
    m_lineEnd = "\r\n";
    m_lineEndKnown = false;
    m_sections.clear();
    m_blocks.clear();
    m_sectionIndex.clear();
    m_keyIndex.clear();
}

int CIniStore::FindSection(const std::string& name) const
{
    const auto found = m_sectionIndex.find(name);
    return found == m_sectionIndex.end() ? -1 : int(found->second);
}

int CIniStore::FindKey(int section, const std::string& key) const
{
    if (section < 0 || std::size_t(section) >= m_sections.size())
        return -1;
    const NameIndex& keys = m_keyIndex[std::size_t(section)];
    const auto found = keys.find(key);
    return found == keys.end() ? -1 : int(found->second);
}

void CIniSection::SetValueInt(const char* key, int value)
{
    m_store.SetValue(m_name, key, IniIntText(value), true);
}

void CIniSection::SetValueFloat(const char* key, double value)
{
    m_store.SetValue(m_name, key, IniRealText(value), true);
}

int CIniSection::GetValueInt(const char* key, int defaultValue) const
{
    const std::string* value = m_store.FindValue(m_name, key);
    // An empty value gives the default; text that is not a number gives 0 rather than the default.
    return value && !value->empty() ? IniParseInt(*value) : defaultValue;
}

double CIniSection::GetValueFloat(const char* key, double defaultValue) const
{
    const std::string* value = m_store.FindValue(m_name, key);
    return value && !value->empty() ? IniParseReal(*value) : defaultValue;
}

std::string IniIntText(int value)
{
    return std::to_string(value);
}

std::string IniRealText(double value)
{
    char buffer[64];
    // Scientific with six fraction digits: 0.5 becomes "5.000000e-01", seven significant digits.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    return std::string(buffer, result.ptr);
}

int IniParseInt(std::string_view text)
{
    text = NumberStart(text);
    int value = 0;
    // from_chars stops at the first non-digit, so "12abc" reads 12; an out-of-range or non-numeric
    // text reads 0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

// A partly numeric text reads as far as it is a number; out-of-range and non-finite texts
// read as 0, so no slot brings an infinity into the dialog.
double IniParseReal(std::string_view text)
{
    text = NumberStart(text);
    double value = 0;
    // from_chars also accepts "inf" and "nan", which isfinite turns into 0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}
