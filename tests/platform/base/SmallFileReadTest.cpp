/*
 * Checks that ReadSmallRegularFile returns the whole file when its size is at most the limit and
 * kTooLarge above it, with sizes straddling the limit. A missing file gives kCannotOpen.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/base/RegularFile.h"

namespace {
struct SizeCase {
    std::size_t size;
    std::size_t limit;
    SmallFileRead expected;
};
}  // namespace

// Sizes around the limit and across the reader's growth steps.
TEST(SmallFileRead, ReadsWholeFilesUpToTheLimitAndRefusesLarger)
{
    const SizeCase cases[] = {
        {0, 10, SmallFileRead::kRead},
        {10, 10, SmallFileRead::kRead},
        {11, 10, SmallFileRead::kTooLarge},
        {200000, 200000, SmallFileRead::kRead},
        {200001, 200000, SmallFileRead::kTooLarge},
        {65536, 1 << 20, SmallFileRead::kRead},
        {3 << 20, 1 << 20, SmallFileRead::kTooLarge},
    };
    TempDir dir;
    for (const SizeCase& c : cases) {
        std::vector<std::uint8_t> content(c.size);
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = std::uint8_t(i * 7 + i / 251);
        WriteFileBytes(dir.File("f"), content);
        // The vector starts non-empty to show that a read replaces the contents rather than
        // appending.
        std::vector<std::uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(ReadSmallRegularFile(dir.File("f"), c.limit, bytes), c.expected) << c.size << " of " << c.limit;
        if (c.expected == SmallFileRead::kRead)
            EXPECT_EQ(bytes, content) << c.size;
        else
            EXPECT_LE(bytes.size(), c.limit + 1);
    }
    std::vector<std::uint8_t> scratch;
    EXPECT_EQ(ReadSmallRegularFile(dir.File("missing"), 10, scratch), SmallFileRead::kCannotOpen);
}
