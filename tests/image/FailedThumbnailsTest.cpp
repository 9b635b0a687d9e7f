/*
 * Tests CFailedThumbnails: a path added after a failure is reported until the file's modification
 * time or size changes, and a path whose file does not exist is never reported.
 */
#include "image/FailedThumbnails.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
void Write(const std::string& path, const char* text)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the next line reads its size or time.
    std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

TEST(FailedThumbnailsTest, AFailureIsRememberedUntilTheFileChanges)
{
    TempDir dir;
    const std::string path = dir.File("broken.jpg");
    Write(path, "broken");
    CFailedThumbnails failed;
    EXPECT_FALSE(failed.Contains(path));
    failed.Add(path);
    EXPECT_TRUE(failed.Contains(path));

    // Same size, later time: tried again.
    const auto time = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, time + std::chrono::seconds(5));
    EXPECT_FALSE(failed.Contains(path));
    failed.Add(path);
    // The size changes while the time is set back to the same value, so only the size differs from
    // what was remembered.
    Write(path, "longer now");
    std::filesystem::last_write_time(path, time + std::chrono::seconds(5));
    EXPECT_FALSE(failed.Contains(path));

    // A file that is not there is not remembered.
    failed.Add(dir.File("missing.jpg"));
    EXPECT_FALSE(failed.Contains(dir.File("missing.jpg")));
}
