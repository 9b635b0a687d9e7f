/*
 * Checks the names offered for a merged picture against the bracket's source pictures, so that no
 * proposal shares a stem with a source. StemClearOfSources and FileNameClearOfSources weigh only
 * the sources in the folder they are given. FileNameClearOfEverySource weighs sources in any
 * folder, and IsSourcePicture tells whether a path is one of the sources. On a clash "_hdr" is
 * added to the stem, or "_hdr2" when that stem is taken too, and a file name keeps its extension.
 * Folders match after ".." and linked folders are resolved.
 */
#include "platform/base/BracketSaveNames.h"

#include "TempDir.h"

#include <filesystem>

#include <gtest/gtest.h>

TEST(BracketSaveNamesTest, AProposedNameNeverSharesAStemWithASourceInItsFolder)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("other"));
    const std::vector<std::string> sources = {dir.File("desk_ev-2.jpg"), dir.File("desk_ev0.jpg"),
                                              dir.File("desk_ev-2_hdr.tif"), dir.File("raw")};
    // Only the "other" folder exists on disk; the sources are bare paths. "DESK_EV0" is kept, so
    // stems that differ only by case do not clash. "desk" is kept, so a stem must match whole, not
    // as a prefix.
    const struct {
        std::string folder, stem, expected;
    } cases[] = {
        {dir.Path(), "desk_ev-2", "desk_ev-2_hdr2"},  // "_hdr" is a source's stem too
        {dir.Path(), "desk_ev0", "desk_ev0_hdr"},
        {dir.Path() + "/other/..", "desk_ev0", "desk_ev0_hdr"},
        {dir.Path(), "raw", "raw_hdr"},
        {dir.Path(), "desk", "desk"},
        {dir.Path(), "DESK_EV0", "DESK_EV0"},
        {dir.File("other"), "desk_ev0", "desk_ev0"},
        {dir.Path(), "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StemClearOfSources(c.folder, c.stem, sources), c.expected) << c.folder << " " << c.stem;
    // Only the last dot splits off the extension: "a.b.c.jpg" has the stem "a.b.c", which no
    // source has.
    EXPECT_EQ(FileNameClearOfSources(dir.Path(), "desk_ev0.hdr", sources), "desk_ev0_hdr.hdr");
    EXPECT_EQ(FileNameClearOfSources(dir.Path(), "raw", sources), "raw_hdr");
    EXPECT_EQ(FileNameClearOfSources(dir.Path(), "a.b.c.jpg", sources), "a.b.c.jpg");
}

TEST(BracketSaveNamesTest, AnHdrNameSharesNoStemWithASourceInAnyFolder)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("shoot"));
    std::filesystem::create_directory(dir.File("card"));
    WriteFileText(dir.File("card/IMG_7.jpg"), "");
    // The link shoot/desk_ev0.jpg points at card/IMG_7.jpg, so "IMG_7" counts as taken even though
    // only the link is listed.
    std::filesystem::create_symlink(dir.File("card/IMG_7.jpg"), dir.File("shoot/desk_ev0.jpg"));
    const std::vector<std::string> sources = {dir.File("shoot/desk_ev-2.jpg"), dir.File("shoot/desk_ev0.jpg"),
                                              dir.File("shoot/desk_ev-2_hdr.tif")};
    const struct {
        std::string name, expected;
    } cases[] = {
        {"desk_ev-2.hdr", "desk_ev-2_hdr2.hdr"},
        {"desk_ev0.krv", "desk_ev0_hdr.krv"},
        {"IMG_7.hdr", "IMG_7_hdr.hdr"},  // the link's target
        {"desk.hdr", "desk.hdr"},
        {"desk_ev0", "desk_ev0_hdr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameClearOfEverySource(c.name, sources), c.expected) << c.name;
    // With no sources nothing can clash, and the name comes back as given.
    EXPECT_EQ(FileNameClearOfEverySource("desk_ev0.hdr", {}), "desk_ev0.hdr");
}

TEST(BracketSaveNamesTest, ASourceIsFoundThroughALinkedFolder)
{
    TempDir dir;
    WriteFileText(dir.File("desk.jpg"), "photo");
    std::filesystem::create_directory_symlink(dir.Path(), dir.File("linked"));
    const std::vector<std::string> sources = {dir.File("desk.jpg"), dir.File("gone.jpg")};
    EXPECT_TRUE(IsSourcePicture(dir.File("linked/desk.jpg"), sources));
    // gone.jpg was never written, yet it still matches its listed path; desk.png does not match,
    // because the extension counts.
    EXPECT_TRUE(IsSourcePicture(dir.File("gone.jpg"), sources));
    EXPECT_FALSE(IsSourcePicture(dir.File("desk.png"), sources));
    EXPECT_EQ(StemClearOfSources(dir.File("linked"), "desk", sources), "desk_hdr");
}

TEST(BracketSaveNamesTest, ASourceThatIsALinkKeepsItsOwnNameTaken)
{
    // The bracket lists the link; its photograph lives elsewhere under another name.
    TempDir dir;
    std::filesystem::create_directory(dir.File("card"));
    std::filesystem::create_directory(dir.File("shoot"));
    WriteFileText(dir.File("card/IMG_0001.jpg"), "photo");
    std::filesystem::create_symlink(dir.File("card/IMG_0001.jpg"), dir.File("shoot/desk.jpg"));
    const std::vector<std::string> sources = {dir.File("shoot/desk.jpg")};
    EXPECT_EQ(StemClearOfSources(dir.File("shoot"), "desk", sources), "desk_hdr");
    EXPECT_EQ(StemClearOfSources(dir.File("card"), "IMG_0001", sources), "IMG_0001_hdr");
    // A stem is taken only in its own folder: "desk" is free in card, and only the link's target
    // name is taken there.
    EXPECT_EQ(StemClearOfSources(dir.File("card"), "desk", sources), "desk");
    EXPECT_TRUE(IsSourcePicture(dir.File("card/IMG_0001.jpg"), sources));
}
