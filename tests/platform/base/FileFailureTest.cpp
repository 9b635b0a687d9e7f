// Refusals in words: errno and the writer's and reader's own checks become one reason, noted
// with the file that blocked.

#include "platform/base/FileFailure.h"

#include "platform/base/RegularFile.h"
#include "platform/base/SafeFileWriter.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// The same errno reads differently depending on whether the file was being created. EROFS blames
// the folder when creating and the file otherwise, and ENOENT does the same. EBUSY has no reason
// of its own here, so its text is the system's wording.
TEST(FileFailure, SystemErrorsBecomeReasonsAPhotographerReads)
{
    const struct {
        int error;
        bool creating;
        const char* reason;
    } cases[] = {
        {ENOSPC, false, "the disk is full"},
        {EDQUOT, true, "the disk is full"},
        {EACCES, true, "the folder can't be written"},
        {EROFS, true, "the folder can't be written"},
        {EROFS, false, "the file is read-only"},
        {EACCES, false, "you are not allowed to read the file"},
        {ENOENT, false, "the file does not exist"},
        {ENOENT, true, "the folder does not exist"},
        {ELOOP, false, "it is a link, not a regular file"},
        {EISDIR, true, "it is not a regular file"},
        {EFBIG, false, "the file is too large"},
        {EIO, false, "the disk could not be read or written"},
        {EBUSY, false, "Device or resource busy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileProblemText(FileProblemFromErrno(c.error, c.creating), c.error), c.reason) << c.error;
    // A failure that carries a path adds "path: reason" on a second line; an empty failure leaves
    // the heading alone.
    EXPECT_EQ(FileFailureMessage("Can't save the file", {FileProblem::kDiskFull, "/b/S.krv", 0}),
              "Can't save the file\n/b/S.krv: the disk is full");
    EXPECT_EQ(FileFailureMessage("Can't save the file", {}), "Can't save the file");
}

TEST(FileFailure, TheWriterAndTheReaderNoteWhyAndWhichFile)
{
    TempDir dir;
    // There are three blockers: a read-only file, a relative link to it, and a named pipe. "no/x"
    // lies inside a folder that does not exist.
    WriteFileText(dir.File("locked"), "keep");
    ::chmod(dir.File("locked").c_str(), 0444);
    ::symlink("locked", dir.File("link").c_str());
    ::mkfifo(dir.File("fifo").c_str(), 0644);
    // With kRefuse the link is reported as a link, not by the state of its read-only target. With
    // kFollow a pipe is still refused as not a regular file.
    const struct {
        std::string path;
        LinkRule links;
        std::string said;
    } saves[] = {
        {dir.File("locked"), LinkRule::kFollow, dir.File("locked") + ": the file is read-only"},
        {dir.File("link"), LinkRule::kRefuse, dir.File("link") + ": it is a link, not a regular file"},
        {dir.File("fifo"), LinkRule::kFollow, dir.File("fifo") + ": it is not a regular file"},
        {dir.File("no/x"), LinkRule::kFollow, dir.File("no/x") + ": the folder does not exist"},
    };
    for (const auto& save : saves) {
        EXPECT_FALSE(WriteFileSafely(save.path, "x", 1, save.links));
        EXPECT_EQ(DescribeFileFailure(LastFileFailure()), save.said);
    }
    // A successful write clears the problem recorded by the failures before it.
    EXPECT_TRUE(WriteFileSafely(dir.File("fine"), "x", 1));
    EXPECT_EQ(LastFileFailure().problem, FileProblem::kNone);

    // OpenRegularFile records its refusals through the same LastFileFailure, in the same words.
    EXPECT_EQ(OpenRegularFile(dir.File("fifo")), nullptr);
    EXPECT_EQ(DescribeFileFailure(LastFileFailure()), dir.File("fifo") + ": it is not a regular file");
    EXPECT_EQ(OpenRegularFile(dir.File("gone")), nullptr);
    EXPECT_EQ(DescribeFileFailure(LastFileFailure()), dir.File("gone") + ": the file does not exist");
}
