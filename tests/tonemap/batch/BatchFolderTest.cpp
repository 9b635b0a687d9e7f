/*
 * Checks the batch folder's naming rules against real files in a temporary folder: which names
 * belong to a set, how items are listed and numbered, which item number comes next, when a set's
 * own files go, and which set and item names parse or are allowed.
 */
#include "tonemap/batch/BatchFolder.h"

#include "BatchFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

TEST(BatchFolder, DeletingASetRemovesOnlyItsExactNames)
{
    TempDir dir;
    // Set S matches only S.batch, S.krv, S.bc1 and S.bc12. S.bck has no number, SS and s are other
    // sets, and the JPEGs are outputs.
    TouchFiles(dir, {"S.batch", "S.krv", "S.bc1", "S.bc12", "S.jpg", "S_1.jpg", "S.bck", "SS.bc1", "s.bc1"});
    DeleteBatchSetFiles(dir.File("S"));
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"S.bck", "S.jpg", "SS.bc1", "S_1.jpg", "s.bc1"}));
}

TEST(BatchFolder, RemoveAllLeavesOutputsOtherFilesAndFolders)
{
    TempDir dir;
    TouchFiles(dir, {"A.batch", "A.krv", "A.bc1", "B.bc4", "B.batch", "C.krv", "A_1.jpg", "notes.txt"});
    fs::create_directory(dir.File("D.bc1"));
    // B's set file and item go along with A's. The folder D.bc1 stays even though its name looks
    // like an item.
    RemoveAllBatchFiles(dir.Path());
    // C.krv has no set file, so it is not a set's source.
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"A_1.jpg", "C.krv", "D.bc1", "notes.txt"}));
}

TEST(BatchFolder, ListsItemsBySetCaseInsensitivelyThenNumber)
{
    TempDir dir;
    // Sets compare case-insensitively (A, then a2, then b) and items compare by number, so A.bc2
    // comes before A.bc10. The folder A.bc3 and the dot-led .hidden.bc1 are not listed.
    TouchFiles(dir, {"b.bc1", "A.bc10", "A.bc2", "a2.bc1", "A.batch", "A_1.jpg", "A.bck", ".hidden.bc1"});
    fs::create_directory(dir.File("A.bc3"));
    const std::vector<BatchListEntry> items = ListBatchItems(dir.Path());
    std::vector<std::string> outputs;
    for (std::size_t i = 0; i < items.size(); ++i)
        outputs.push_back(fs::path(BatchOutputPath(items[i].path, int(i) + 1, "png")).filename().string());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].fileName, "A.bc2");
    EXPECT_EQ(items[1].fileName, "A.bc10");
    EXPECT_EQ(items[2].fileName, "a2.bc1");
    EXPECT_EQ(items[3].fileName, "b.bc1");
    EXPECT_EQ(items[0].path, dir.File("A.bc2"));
    EXPECT_EQ(outputs, (std::vector<std::string>{"A_1.png", "A_2.png", "a2_3.png", "b_4.png"}));
    EXPECT_EQ(ListBatchSets(dir.Path()), std::vector<std::string>{"A"});
}

TEST(BatchFolder, NextItemFillsGapsAndSkipsAnyTakenName)
{
    TempDir dir;
    const std::string set = dir.File("S");
    EXPECT_EQ(NextBatchItemPath(set), set + ".bc1");
    TouchFiles(dir, {"S.bc1", "S.bc2", "S.bc3"});
    EXPECT_EQ(NextBatchItemPath(set), set + ".bc4");
    fs::remove(dir.File("S.bc2"));
    EXPECT_EQ(NextBatchItemPath(set), set + ".bc2");
    // A folder under a freed item name still counts as taken, so the next free item is S.bc4
    // again.
    fs::create_directory(dir.File("S.bc2"));
    EXPECT_EQ(NextBatchItemPath(set), set + ".bc4");
}

TEST(BatchFolder, SetFilesGoWithTheSetsLastItem)
{
    TempDir dir;
    TouchFiles(dir, {"S.batch", "S.krv", "S.bc3", "T.batch"});
    // S.bc3 still exists here, so nothing is deleted. Once it is gone, S.batch and S.krv go with
    // it, while T.batch stays.
    DeleteBatchSetIfEmpty(dir.File("S"));
    EXPECT_EQ(FolderNames(dir).size(), 4u);
    fs::remove(dir.File("S.bc3"));
    DeleteBatchSetIfEmpty(dir.File("S"));
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"T.batch"});
}

TEST(BatchFolder, SetNames)
{
    const struct {
        std::string name;
        bool allowed;
    } cases[] = {
        {"Batch", true},        {"my set 2.v1", true}, {std::string(128, 'a'), true}, {"", false},
        {std::string(129, 'a'), false}, {".set", false}, {"a/b", false},  {"a\\b", false},
        {"a*", false},          {"a?", false},         {"a[1]", false},   {"tab\there", false},
        {"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedBatchSetName(c.name), c.allowed) << c.name;
    // Names are counted in characters, and in bytes so that every file of the set has a name.
    std::string accents;
    for (int i = 0; i < 117; ++i)
        accents += "\xc3\xa9";  // 117 characters, 234 bytes
    EXPECT_TRUE(IsAllowedBatchSetName(accents));
    // 118 characters is within the 128-character limit, so the 235 bytes must be what rejects this
    // name.
    EXPECT_FALSE(IsAllowedBatchSetName(accents + "e"));
    EXPECT_FALSE(IsAllowedBatchSetName(std::string(128, 'a') + "a"));
}

TEST(BatchFolder, ItemAndSetNamesAreExact)
{
    std::string set;
    std::uint64_t number = 0;
    EXPECT_TRUE(ParseBatchItemName("Pano.2.bc17", set, number));
    EXPECT_EQ(set, "Pano.2");
    EXPECT_EQ(number, 17u);
    // These are rejected for no number, trailing text, an empty set name, an upper-case extension
    // and a 19-digit number.
    for (const char* name : {"S.bc", "S.bck", "S.bc1x", ".bc1", "S.BC1", "S.bc1234567890123456789"})
        EXPECT_FALSE(ParseBatchItemName(name, set, number)) << name;
    EXPECT_TRUE(ParseBatchSetName("S.batch", set));
    EXPECT_EQ(set, "S");
    for (const char* name : {".batch", "S.batch~", "S.Batch", ".S.batch"})
        EXPECT_FALSE(ParseBatchSetName(name, set)) << name;
    EXPECT_EQ(BatchSetPathOf("/tmp/x.y/S.bc3"), "/tmp/x.y/S");
    // A path without an item extension yields an empty set path.
    EXPECT_EQ(BatchSetPathOf("/tmp/x.y/S"), "");
}

TEST(BatchFolder, CreatesEveryMissingLevel)
{
    TempDir dir;
    CreateFolderPath(dir.File("a/b/c/"));
    EXPECT_TRUE(fs::is_directory(dir.File("a/b/c")));
    CreateFolderPath(dir.File("a/b/c"));  // existing levels are fine
    EXPECT_EQ(WithTrailingSeparator("/x"), "/x/");
    EXPECT_EQ(WithTrailingSeparator("/x/"), "/x/");
}
