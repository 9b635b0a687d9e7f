// Files the program names itself (batch sets, sources and outputs, the stores) never follow a
// link, and no store replaces a file the user may not write.

#include "platform/archive/CurveFile.h"
#include "platform/archive/IniStore.h"
#include "platform/archive/ToneSettingsFile.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchItemFile.h"
#include "tonemap/batch/BatchRun.h"
#include "tonemap/batch/BatchSource.h"
#include "tonemap/batch/EngineBatchHost.h"
#include "tonemap/engine/finishing/ColorMatchProfile.h"

#include "BatchFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads the whole file as bytes and returns them unchanged as a string.
std::string ReadFileText(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Uses lstat, so the link itself is examined rather than its target; a missing path yields false.
bool IsLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// An HDR set "S" in dir with one item, written before anything is put in the way.
void MakeSetWithItem(const TempDir& dir, CHdrImage& source, CToneMapEngine& author)
{
    FillTestHdr(source, 24, 16);
    author.m_pSourceHdr = &source;
    ASSERT_TRUE(WriteBatchSet(author, dir.File("S.batch")));
    CBitmapImage preview;
    ASSERT_EQ(preview.Create(24, 16, 24), 0);
    // The item path is derived from the set's stem "S", so the item belongs to set S.
    ASSERT_TRUE(WriteBatchItemFile(NextBatchItemPath(dir.File("S")), CaptureBatchItem(author, preview)));
}
}  // namespace

TEST(OwnFiles, ALinkInTheBatchFolderIsRefusedAndItsTargetKept)
{
    const char* const names[] = {"S.batch", "S.krv", "S_1.jpg"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempDir dir, elsewhere;
        const std::string victim = elsewhere.File("victim");
        WriteFileText(victim, "keep");
        CHdrImage source;
        CToneMapEngine author;
        // An output link needs a set with an item to run first; for the set and .krv names, the
        // link is laid before the set is written.
        const bool output = std::string(name) == "S_1.jpg";
        if (output)
            MakeSetWithItem(dir, source, author);
        ASSERT_EQ(::symlink(victim.c_str(), dir.File(name).c_str()), 0);
        if (output) {
            CEngineBatchHost host;
            // The single item must fail rather than write its JPEG through the link.
            const BatchRunResult result = RunBatch(ListBatchItems(dir.Path()), {"jpg", false}, host);
            EXPECT_EQ(result.done, 0);
            EXPECT_EQ(result.failed, 1);
        } else {
            FillTestHdr(source, 24, 16);
            author.m_pSourceHdr = &source;
            EXPECT_FALSE(WriteBatchSet(author, dir.File("S.batch")));
        }
        // The link's target keeps its content, and the link itself is neither removed nor
        // replaced.
        EXPECT_EQ(ReadFileText(victim), "keep");
        EXPECT_TRUE(IsLink(dir.File(name)));
    }
}

TEST(OwnFiles, EveryStoreLeavesAFileTheUserMayNotWrite)
{
    CBitmapImage thumb;
    ASSERT_EQ(thumb.Create(8, 6, 24), 0);
    // All-zero distribution tables, so the profile writer has something to write.
    const double cdf[3][256] = {};
    CHdrImage source;
    FillTestHdr(source, 8, 6);
    CToneMapEngine author;
    author.m_pSourceHdr = &source;
    CIniStore store;
    // Gives the store one value, so that writing it has content.
    store.SetValue("Memory 0", "Created", "1", true);
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
    } stores[] = {
        {"memory.ini", [&](const std::string& p) { return store.WriteFile(p); }},
        {"Sky.cmf", [&](const std::string& p) { return WriteColorMatchProfileFile(p, thumb, cdf); }},
        {"last.wp", [&](const std::string& p) { return WriteCurveFile(p, {{0, 0}, {1, 1}}, LinkRule::kRefuse); }},
        {"mine.krs", [&](const std::string& p) { return WriteToneSettingsFile(p, ToneSettings{}); }},
        {"S.batch", [&](const std::string& p) { return WriteBatchSet(author, p); }},
    };
    for (const auto& s : stores) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        const std::string path = dir.File(s.name);
        WriteFileText(path, "keep");
        ::chmod(path.c_str(), 0444);
        // The writer must fail and leave the read-only file's bytes untouched.
        EXPECT_FALSE(s.write(path));
        EXPECT_EQ(ReadFileText(path), "keep");
        ::chmod(path.c_str(), 0644);
        // Once the file is writable again, the same writer succeeds, so the earlier failure came
        // from the file's mode alone.
        EXPECT_TRUE(s.write(path)) << "a writable file is replaced";
    }
}
