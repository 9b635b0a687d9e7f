#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "TempDir.h"
#include "platform/base/DataFolder.h"

// Run from the build tree, the data comes from the source tree, wherever the process stands.
TEST(DataFolder, BuildTreeUsesTheSourceDataFolderWhateverTheWorkingDirectory)
{
    const std::string before = ProgramDataFolderPath();
    EXPECT_TRUE(std::filesystem::path(before).is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(before));

    const std::filesystem::path home = std::filesystem::current_path();
    TempDir elsewhere;
    ASSERT_EQ(chdir(elsewhere.Path().c_str()), 0);
    const std::string after = ProgramDataFolderPath();
    ASSERT_EQ(chdir(home.c_str()), 0);
    EXPECT_EQ(after, before);
}
