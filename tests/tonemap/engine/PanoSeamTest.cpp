/*
 * Tests BlendPanoSeam and WidenPanoRows on grey RGB rows in 8 and 16 bits. As the calls show, the
 * arguments are the source and its row stride in elements, the target and its stride, the source
 * width, the row count and the number of wrapped columns. GreyRow puts each value into all three
 * channels, with optional padding after the pixels; Channel reads one channel back as ints.
 */
#include "tonemap/engine/PanoSeam.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// One RGB row whose three channels all hold the given values.
template <typename T>
std::vector<T> GreyRow(const std::vector<int>& values, std::size_t padding = 0)
{
    // Extra padding elements make a row stride larger than width * 3.
    std::vector<T> row(values.size() * 3 + padding, T(0));
    for (std::size_t x = 0; x < values.size(); ++x)
        for (int c = 0; c < 3; ++c)
            row[x * 3 + c] = T(values[x]);
    return row;
}

template <typename T>
std::vector<int> Channel(const std::vector<T>& row, int width, int channel)
{
    std::vector<int> values;
    for (int x = 0; x < width; ++x)
        values.push_back(int(row[std::size_t(x) * 3 + channel]));
    return values;
}
}  // namespace

// Column 0 is the wrapped copy (f = 0), column 1 halfway, the rest the render itself; the
// wrapped columns are cut off. Truncation, not rounding: 50.5 gives 50.
TEST(PanoSeamTest, BlendsTheWrappedCopyIntoTheLeftEdgeAt8Bits)
{
    const std::vector<std::uint8_t> row = GreyRow<std::uint8_t>({10, 20, 30, 40, 50, 60, 70, 81});
    std::vector<std::uint8_t> out(6 * 3);
    // With 8 columns and 2 wrapped, 6 come out. Column 0 takes the wrapped 70, and column 1
    // averages 20 with the wrapped 81.
    BlendPanoSeam(row.data(), row.size(), out.data(), out.size(), 8, 1, 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Channel(out, 6, c), (std::vector<int>{70, 50, 30, 40, 50, 60}));
}

TEST(PanoSeamTest, BlendsAt16BitsWithoutOverflow)
{
    const std::vector<std::uint16_t> row = GreyRow<std::uint16_t>({0, 65535, 3, 4, 5, 6, 60000, 1});
    std::vector<std::uint16_t> out(6 * 3);
    BlendPanoSeam(row.data(), row.size(), out.data(), out.size(), 8, 1, 2);
    // Column 1 averages 65535 and 1 to 32768 without overflowing 16 bits, and column 0 takes the
    // wrapped 60000.
    EXPECT_EQ(Channel(out, 6, 1), (std::vector<int>{60000, 32768, 3, 4, 5, 6}));
}

// Padded rows (the 8-bit picture's stride) are read and written by their stride.
TEST(PanoSeamTest, HonoursRowStrides)
{
    std::vector<std::uint8_t> rows = GreyRow<std::uint8_t>({1, 2, 3, 4}, 4);
    const std::vector<std::uint8_t> second = GreyRow<std::uint8_t>({100, 110, 120, 130}, 4);
    rows.insert(rows.end(), second.begin(), second.end());
    std::vector<std::uint8_t> out(2 * 12, 0);
    // Source stride 16 (four pixels plus four padding bytes), target stride 12, width 4, two rows,
    // one wrapped column: each row's column 0 becomes its own wrapped column 3, and columns 1 and
    // 2 pass through.
    BlendPanoSeam(rows.data(), 16, out.data(), 12, 4, 2, 1);
    EXPECT_EQ(Channel(std::vector<std::uint8_t>(out.begin(), out.begin() + 12), 3, 0), (std::vector<int>{4, 2, 3}));
    EXPECT_EQ(Channel(std::vector<std::uint8_t>(out.begin() + 12, out.end()), 3, 0),
              (std::vector<int>{130, 110, 120}));
}

TEST(PanoSeamTest, WideningContinuesEachRowAndANegativeCountUndoesIt)
{
    const std::vector<std::uint16_t> row = GreyRow<std::uint16_t>({7, 8, 9, 10, 11});
    std::vector<std::uint16_t> wide(7 * 3);
    // Widening by 2 appends the row's first two columns, 7 and 8, after its five.
    WidenPanoRows(row.data(), row.size(), wide.data(), wide.size(), 5, 1, 2);
    EXPECT_EQ(Channel(wide, 7, 2), (std::vector<int>{7, 8, 9, 10, 11, 7, 8}));
    std::vector<std::uint16_t> back(5 * 3);
    // A count of -2 on the 7-wide rows drops the two appended columns and restores the original
    // row exactly.
    WidenPanoRows(wide.data(), wide.size(), back.data(), back.size(), 7, 1, -2);
    EXPECT_EQ(back, row);
}
