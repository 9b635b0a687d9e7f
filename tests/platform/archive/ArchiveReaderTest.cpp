/*
 * Checks the archive reader against bytes from the archive writer or spelled by hand: strings come
 * back in each length form, and once a read fails, later reads fail too and leave their targets
 * untouched.
 */
#include "platform/archive/ArchiveReader.h"
#include "platform/archive/ArchiveWriter.h"

#include <gtest/gtest.h>

// The three length forms of the archive's strings, each read back by the reader.
TEST(ArchiveReaderTest, StringsKeepTheirLengthPrefixForms)
{
    for (std::size_t length : {0u, 254u, 255u, 4096u}) {
        CArchiveWriter writer;
        writer.WriteString(std::string(length, 'a'));
        // Lengths below 255 take a one-byte prefix and longer ones take three, so 254 gives 255
        // bytes in all and 255 gives 258.
        const std::size_t prefix = length < 255 ? 1 : 3;
        ASSERT_EQ(writer.Bytes().size(), prefix + length);
        CArchiveReader reader(writer.Bytes());
        std::string read;
        ASSERT_TRUE(reader.ReadString(read)) << length;
        EXPECT_EQ(read.size(), length);
        EXPECT_EQ(reader.Remaining(), 0u);
    }
    CArchiveWriter longForm;
    longForm.WriteString(std::string(70000, 'b'));
    EXPECT_EQ(longForm.Bytes()[1], 0xFF);
    EXPECT_EQ(longForm.Bytes()[2], 0xFF);
    CArchiveReader bounded(longForm.Bytes());
    std::string read = "kept";
    // The reader refuses the 70,000-byte form, and the string passed in keeps its old text.
    EXPECT_FALSE(bounded.ReadString(read));
    EXPECT_EQ(read, "kept");
}

// After the first failure every read fails and leaves its value alone.
TEST(ArchiveReaderTest, FailureSticks)
{
    // One little-endian int32 of 1, then two bytes, which are too few for a second int32.
    const std::uint8_t bytes[] = {1, 0, 0, 0, 2, 0};
    CArchiveReader reader(bytes);
    std::int32_t value = 0;
    ASSERT_TRUE(reader.ReadInt32(value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(reader.ReadInt32(value));
    EXPECT_EQ(value, 1);
    std::uint8_t byte = 9;
    EXPECT_FALSE(reader.ReadByte(byte));
    EXPECT_EQ(byte, 9);
    EXPECT_STREQ(reader.Error(), "ends early");
}
