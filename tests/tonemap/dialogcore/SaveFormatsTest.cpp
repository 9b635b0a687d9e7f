/*
 * Checks WantsTiff16 on paths. The cases show a case-insensitive match on a trailing "tiff", with
 * or without a dot before it. ".tif", ".jpg" and a bare "iff" do not match.
 */
#include "tonemap/dialogcore/SaveFormats.h"

#include <gtest/gtest.h>

TEST(SaveFormatsTest, OnlyTiffWithTwoFsIsWrittenAt16Bits)
{
    const struct {
        const char* path;
        bool tiff16;
    } cases[] = {{"/p/a.tiff", true}, {"/p/a.TIFF", true}, {"/p/a.TiFf", true}, {"/p/a.tif", false},
                 {"/p/a.jpg", false}, {"/p/atiff", true}, {"tiff", true}, {"iff", false}};
    for (const auto& c : cases)
        EXPECT_EQ(WantsTiff16(c.path), c.tiff16) << c.path;
}
