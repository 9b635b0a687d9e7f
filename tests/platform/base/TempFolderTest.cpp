/*
 * Checks that GetTempFolder returns one slash-ended path on every call, for an existing 0700
 * folder owned by this user.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/base/TempFolder.h"

TEST(TempFolder, IsOnePrivateFolderPerProcess)
{
    const std::string folder = GetTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(GetTempFolder(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}
