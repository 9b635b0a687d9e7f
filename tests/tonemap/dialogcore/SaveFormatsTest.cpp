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

TEST(SaveFormatsTest, ANameWithoutExtensionGetsTheSelectedFiltersOne)
{
    const struct {
        const char* path;
        int filter;
        const char* expected;
    } cases[] = {
        {"/p/name", 0, "/p/name.jpg"},       {"/p/name", 6, "/p/name.tiff"},
        {"/p/name", 4, "/p/name.tif"},       {"/p/name.", 1, "/p/name.png"},
        {"/p.d/name", 0, "/p.d/name.jpg"},   {"/p/name.png", 0, "/p/name.png"},
        {"/p/name", -1, "/p/name.jpg"},      {"/p/name", 7, "/p/name.jpg"},
        {"/p/.hidden", 2, "/p/.hidden.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithFilterExtension(c.path, c.filter), c.expected) << c.path << " " << c.filter;
}
