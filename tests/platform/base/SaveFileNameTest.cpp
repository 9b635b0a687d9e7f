/*
 * Table test of FinalSaveName showing that the filter's extension is added only when the last path
 * part has none. Trailing dots are dropped first, and an existing extension of any spelling is
 * kept. A leading-dot name, a folder path and an empty extension are left as typed.
 */
#include "platform/base/SaveFileName.h"

#include <gtest/gtest.h>

TEST(SaveFileNameTest, OnlyANameWithoutExtensionGetsTheFiltersOne)
{
    const struct {
        const char* typed;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"/p/out", "jpg", "/p/out.jpg"},       {"/p/out.", "jpg", "/p/out.jpg"},
        {"/p/out..", "png", "/p/out.png"},     {"/p/out.jpg", "jpg", "/p/out.jpg"},
        {"/p/out.JPG", "jpg", "/p/out.JPG"},   {"/p/out.jpeg", "jpg", "/p/out.jpeg"},
        {"/p/a.b", "tiff", "/p/a.b"},          {"/p/a.b.", "tif", "/p/a.b"},
        {"/p/.jpg", "jpg", "/p/.jpg"},         {"/p.d/name", "hdr", "/p.d/name.hdr"},
        {"/p/out", "", "/p/out"},              {"out", "krv", "out.krv"},
        {"/p/", "jpg", "/p/"},                 {"/p/...", "jpg", "/p/..."},
    };
    // The stream output names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(FinalSaveName(c.typed, c.extension), c.expected) << c.typed << " " << c.extension;
}
