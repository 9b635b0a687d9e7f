/*
 * Checks the INI store: how hand-edited text is parsed into sections and keys, how it is written
 * back byte for byte with only changed lines rewritten, the limits on line and file size, slot
 * helpers that read and write typed values, and lookups in large files. Lines the store does not
 * read as keys are held as kept entries so that Text() can reproduce them.
 */
#include "platform/archive/IniStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {
// The store's keys as "section|key=value" strings in store order (kept lines left out).
std::vector<std::string> Flatten(const CIniStore& store)
{
    // Kept entries are comment, blank and unparsed lines held only for writing back; skipping them
    // leaves just the real keys, with keys before any header under an empty section name.
    std::vector<std::string> lines;
    for (const CIniStore::Section& section : store.Sections())
        for (const CIniStore::Entry& entry : section.entries)
            if (!entry.kept)
                lines.push_back(section.name + "|" + entry.key + "=" + entry.value);
    return lines;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

TEST(IniStoreTest, ReadsHandEditedFilesByTheRules)
{
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"[Memory 0]\r\nCreated=1\r\nMethod=2\r\n\r\n", {"Memory 0|Created=1", "Memory 0|Method=2"}},
        {"  ; comment\n\n  [A]\n  key  =  value with = inside  \n", {"A|key=value with = inside"}},
        {"before=1\n[A]\nx=2\n", {"|before=1", "A|x=2"}},
        {"[[x]]\nk=v\n", {"x|k=v"}},
        {"[A]\nk=1\nk=2\n", {"A|k=2"}},
        {"[A]\nK=1\nk=2\n", {"A|K=1", "A|k=2"}},
        {"[A]\nno equals sign\n", {}},
        {"[A]\na=1\n[B]\nb=2\n[A]\nc=3", {"A|a=1", "A|c=3", "B|b=2"}},
        {"[Empty]\n[A]\na=1\n", {"A|a=1"}},
    };
    // The cases show the rules: blanks around keys and values are trimmed, the value runs past any
    // later '=', doubled brackets name the inner text, a later duplicate key wins while keys
    // differing in case stay apart, a line without '=' is no key, a repeated header adds to the
    // first section, and a header without keys adds nothing.
    for (const auto& c : cases) {
        CIniStore store;
        store.ReadText(c.text);
        EXPECT_EQ(Flatten(store), c.expected) << c.text;
    }
}

TEST(IniStoreTest, AnOverLongLineIsNotReadAndAHugeFileIsRefused)
{
    TempDir folder;
    const std::string longLine = "[A]\nfirst=1\n" + std::string(100 * 1024, 'k') + "=v\nlast=2\n";
    WriteFile(folder.File("long.ini"), longLine);
    CIniStore store;
    // The 100 KiB line is skipped, but the read still succeeds and keeps the keys around it.
    ASSERT_TRUE(store.ReadFile(folder.File("long.ini")));
    EXPECT_EQ(Flatten(store), (std::vector<std::string>{"A|first=1", "A|last=2"}));

    WriteFile(folder.File("huge.ini"), "[A]\nk=v\n" + std::string(2 * 1024 * 1024, ';'));
    CIniStore huge;
    std::string reason;
    // The file of over 2 MiB is refused with a reason and leaves the store empty; a missing file
    // also fails.
    EXPECT_FALSE(huge.ReadFile(folder.File("huge.ini"), &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(huge.Sections().empty());
    EXPECT_FALSE(huge.ReadFile(folder.File("missing.ini")));
}

TEST(IniStoreTest, WritesCrLfBlocksOfNonEmptySectionsAndReadsThemBack)
{
    CIniStore store;
    store.ReadText("[Memory 0]\r\nCreated=1\r\n[Memory 3]\r\nCreated=1\r\nRange=1.700000e+01\r\n");
    // The second delete returns false because the section is already gone.
    EXPECT_TRUE(store.DeleteSection("Memory 0"));
    EXPECT_FALSE(store.DeleteSection("Memory 0"));
    store.SetValue("Memory 5", "Created", "1", true);
    // Memory 0 is gone, Memory 3 keeps its bytes, and the new section is appended with CRLF ends
    // and an empty line after it.
    EXPECT_EQ(store.Text(), "[Memory 3]\r\nCreated=1\r\nRange=1.700000e+01\r\n[Memory 5]\r\nCreated=1\r\n\r\n");

    TempDir folder;
    ASSERT_TRUE(store.WriteFile(folder.File("memory.ini")));
    CIniStore again;
    ASSERT_TRUE(again.ReadFile(folder.File("memory.ini")));
    EXPECT_EQ(again.Text(), store.Text());
    EXPECT_FALSE(store.WriteFile(folder.File("no/such/folder/memory.ini")));
}

// Every line read comes back as it was, in the file's own line ends.
TEST(IniStoreTest, WritesBackEveryLineItReadUnchanged)
{
    const std::string longLine(65536, 'x');
    const std::string texts[] = {
        "; comment\n\n[A]\n  key  =  v  \nno equals sign\n" + longLine + "\n\n[B]\nb=2\n",
        "top=1\r\n; comment\r\n[[A]]\r\nk=1\r\nk=2\r\n\r\n[Empty]\r\n" + longLine + "=v\r\n",
        "[A]\nstray cr\r\nk=v\r\n",
    };
    for (const std::string& text : texts) {
        CIniStore store;
        store.ReadText(text);
        // Kept lines, odd spacing, doubled brackets, a stray CR and a 65,536-byte line all come
        // back unchanged from Text().
        EXPECT_EQ(store.Text(), text) << text.substr(0, 40);
    }
}

// Hand-edited files come back byte for byte: a section's second block stays where it stands,
// each line keeps its own end, the last line keeps or lacks its end, and a header with a
// byte-order mark or blanks after it is the section it names.
TEST(IniStoreTest, WritesBackLinesInPlaceWithTheirOwnEndsAndReadsBomAndBlankedHeaders)
{
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
    } cases[] = {
        {"repeated section", "[A]\na=1\n[B]\nb=2\n[A]\n; c\nc=3\n", {"A|a=1", "A|c=3", "B|b=2"}},
        {"mixed line ends", "[A]\r\na=1\nb=2\r\n\r\n\n[B]\nc=3\r\n", {"A|a=1", "A|b=2", "B|c=3"}},
        {"no last line end", "[A]\r\na=1\r\nb=2", {"A|a=1", "A|b=2"}},
        {"lone CR kept in its line", "[A]\na=1\rx\nb=2\r", {"A|a=1\rx", "A|b=2"}},
        {"byte-order mark", "\xEF\xBB\xBF[Memory 1]\r\nCreated=1\r\n", {"Memory 1|Created=1"}},
        {"blanks after a header", "[Memory 1] \t\nCreated=1\n[Memory 2]  \r\nCreated=2\r\n",
         {"Memory 1|Created=1", "Memory 2|Created=2"}},
        {"mark on a key line", "\xEF\xBB\xBFtop=1\n[A]\na=2\n", {"|top=1", "A|a=2"}},
    };
    for (const auto& c : cases) {
        CIniStore store;
        store.ReadText(c.text);
        EXPECT_EQ(store.Text(), c.text) << c.name;
        EXPECT_EQ(Flatten(store), c.keys) << c.name;
    }

    // Storing into a slot whose header has a mark or blanks updates it in place.
    CIniStore slots;
    slots.ReadText("\xEF\xBB\xBF[Memory 1] \r\nCreated=1\r\n[Memory 2]\nCreated=1\n[Memory 1]\r\nMethod=2");
    // Method already exists in the second Memory 1 block, so it is changed there; Gamma is new and
    // follows it, and the last line, which had no line end, gains a CRLF.
    CIniSection(slots, "Memory 1").SetValueInt("Method", 3);
    CIniSection(slots, "Memory 1").SetValueInt("Gamma", 5);
    EXPECT_EQ(slots.Text(), "\xEF\xBB\xBF[Memory 1] \r\nCreated=1\r\n[Memory 2]\nCreated=1\n[Memory 1]\r\nMethod=3\r\n"
                            "Gamma=5\r\n");
    EXPECT_TRUE(slots.DeleteSection("Memory 1"));
    // Deleting the section removes both of its blocks, including the first header with its
    // byte-order mark and trailing blanks.
    EXPECT_EQ(slots.Text(), "[Memory 2]\nCreated=1\n");
}

TEST(IniStoreTest, ChangesTouchOnlyTheirLinesAndNewKeysGoBeforeTrailingEmptyLines)
{
    CIniStore store;
    store.ReadText("[A]\n k = 1 ; old\n; note\nj=2\n\n\n[B]\nb=1\n");
    store.SetValue("A", "j", "2", false);  // same value: the line stays
    // Only k's line is rewritten, losing its spaces and its trailing '; old'; the comment line
    // stays where it was.
    store.SetValue("A", "k", "5", false);
    // The new key goes after j and before the two empty lines, and section C is appended with \n
    // ends plus an empty line.
    store.SetValue("A", "new", "3", true);
    store.SetValue("C", "c", "4", true);
    EXPECT_EQ(store.Text(), "[A]\nk=5\n; note\nj=2\nnew=3\n\n\n[B]\nb=1\n[C]\nc=4\n\n");
    EXPECT_EQ(*store.FindValue("A", "new"), "3");
}

// A store with a 65,536-byte line and a line without "=" copies to the same keys and bytes.
TEST(IniStoreTest, ACopyOfAStoreWithLinesItDoesNotReadIsTheSameFile)
{
    TempDir folder;
    const std::string text = "[Memory 0]\nCreated=1\n; comment\nno equals sign\n" + std::string(65536, 'k') +
                             "=v\nMode=2\n";
    WriteFile(folder.File("in.ini"), text);
    CIniStore store;
    ASSERT_TRUE(store.ReadFile(folder.File("in.ini")));
    // Writing the store out reproduces the input bytes, including the line without '=' and the
    // 65,536-byte line, neither of which becomes a key.
    ASSERT_TRUE(store.WriteFile(folder.File("out.ini")));
    std::ifstream copy(folder.File("out.ini"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), text);
    CIniStore again;
    ASSERT_TRUE(again.ReadFile(folder.File("out.ini")));
    EXPECT_EQ(Flatten(again), Flatten(store));
    EXPECT_EQ(Flatten(store), (std::vector<std::string>{"Memory 0|Created=1", "Memory 0|Mode=2"}));
}

// What the store writes it reads back, up to the size it reads; a longer text is not written.
TEST(IniStoreTest, AStoreNearTheLimitReadsBackAndALongerOneKeepsTheFile)
{
    TempDir folder;
    const std::string path = folder.File("memory.ini");
    // "[A]\r\nk=" + value + "\r\n\r\n": 11 bytes around the value.
    CIniStore store;
    store.SetValue("A", "k", std::string(CIniStore::kMaxLine - 3, 'v'), true);
    // Keys are added to A while at least kMaxLine bytes of room remain, so after the loop the room
    // left is at most kMaxLine.
    for (int i = 0; store.Text().size() + CIniStore::kMaxLine < CIniStore::kMaxFile; ++i)
        store.SetValue("A", "k" + std::to_string(i), std::string(CIniStore::kMaxLine - 16, 'v'), true);
    const std::size_t room = CIniStore::kMaxFile - store.Text().size();
    ASSERT_GT(room, 20u);
    // Section B costs 11 bytes around its value, so a value of room - 11 bytes makes the text
    // exactly kMaxFile bytes long.
    store.SetValue("B", "k", std::string(room - 11, 'w'), true);
    ASSERT_EQ(store.Text().size(), CIniStore::kMaxFile);
    ASSERT_TRUE(store.WriteFile(path));
    CIniStore again;
    ASSERT_TRUE(again.ReadFile(path));
    EXPECT_EQ(again.Text(), store.Text());

    // One more byte puts the text over kMaxFile: the write fails, and the file on disk keeps its
    // previous contents.
    store.SetValue("B", "k", std::string(room - 10, 'w'), true);
    EXPECT_FALSE(store.WriteFile(path));
    CIniStore kept;
    ASSERT_TRUE(kept.ReadFile(path));
    EXPECT_EQ(kept.Text(), again.Text());
}

// Storing method 0 into a slot that held method 2 keeps the other method's keys; a missing
// key is only created when asked.
TEST(IniStoreTest, SlotsKeepOldKeysAndValuesReadLikeAtoiAndAtof)
{
    CIniStore store;
    CIniSection slot(store, "Memory 1");
    slot.SetValueInt("Method", 2);
    // Reals are stored in exponent form with six decimals, so 17.0 becomes 1.700000e+01.
    slot.SetValueFloat("Strength", 17.0);
    // Overwrites Method in place; Strength from the earlier call stays in the slot.
    slot.SetValueInt("Method", 0);
    slot.SetValueFloat("Brighness", -0.5);
    EXPECT_EQ(Flatten(store), (std::vector<std::string>{"Memory 1|Method=0", "Memory 1|Strength=1.700000e+01",
                                                        "Memory 1|Brighness=-5.000000e-01"}));
    // With the create flag false, a missing key or a missing section is not created and the call
    // returns false.
    EXPECT_FALSE(store.SetValue("Memory 1", "Absent", "1", false));
    EXPECT_FALSE(store.SetValue("Memory 9", "Method", "1", false));

    const struct {
        const char* text;
        int asInt;
        double asReal;
    } numbers[] = {{"1.7e+001", 1, 17.0}, {"1.7e+01", 1, 17.0}, {" +42", 42, 42.0}, {"-3x", -3, -3.0},
                   {"abc", 0, 0.0},       {"1e999", 1, 0.0},    {"nan", 0, 0.0},    {"2,5", 2, 2.0}};
    // Parsing follows atoi and atof: leading blanks and a sign are accepted, digits are read up to
    // the first other character, and text without digits gives 0; in these cases an out-of-range
    // real or NaN also gives 0.0.
    for (const auto& n : numbers) {
        EXPECT_EQ(IniParseInt(n.text), n.asInt) << n.text;
        EXPECT_EQ(IniParseReal(n.text), n.asReal) << n.text;
    }
    store.SetValue("Memory 1", "Empty", "", true);
    // An empty value falls back to the given default, just as a missing key does.
    EXPECT_EQ(slot.GetValueInt("Empty", 7), 7);
    EXPECT_EQ(slot.GetValueFloat("Missing", 2.5), 2.5);
}

// A full-size file of distinct sections and keys: every one is found, also after a section
// before them has been deleted.
TEST(IniStoreTest, AFullSizeFileOfDistinctNamesReadsWholeAndStaysFindable)
{
    std::string text;
    int sections = 0;
    // Sections S0, S1 and onward fill half of kMaxFile, then one Keys section takes distinct keys
    // until the text is 16 bytes short of kMaxFile.
    while (text.size() < CIniStore::kMaxFile / 2)
        text += "[S" + std::to_string(sections++) + "]\nk=v\n";
    text += "[Keys]\n";
    int keys = 0;
    for (; text.size() < CIniStore::kMaxFile - 16; ++keys)
        text += "k" + std::to_string(keys) + "=" + std::to_string(keys) + "\n";
    CIniStore store;
    store.ReadText(text);
    ASSERT_EQ(store.Sections().size(), std::size_t(sections) + 1);
    ASSERT_EQ(store.Sections().back().entries.size(), std::size_t(keys));

    EXPECT_TRUE(store.DeleteSection("S1"));
    EXPECT_EQ(store.FindSection("S1"), -1);
    // FindSection returns a position in store order, so deleting S1 moves S2 from index 2 to 1.
    EXPECT_EQ(store.FindSection("S2"), 1);
    const std::string last = "k" + std::to_string(keys - 1);
    ASSERT_NE(store.FindValue("Keys", last), nullptr);
    EXPECT_EQ(*store.FindValue("Keys", last), std::to_string(keys - 1));
    EXPECT_TRUE(store.SetValue("Keys", last, "changed", false));
    EXPECT_EQ(store.Sections().back().entries.back().value, "changed");
    // After Clear nothing is found, and SetValue without create has no section to write into.
    store.Clear();
    EXPECT_EQ(store.FindSection("S0"), -1);
    EXPECT_FALSE(store.SetValue("S0", "k", "v", false));
}
