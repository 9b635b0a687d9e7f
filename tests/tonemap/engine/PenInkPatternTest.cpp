/*
 * Checks the pen-and-ink texture. The BMP shipped in the program data folder must equal
 * MakePenInkPattern's output byte for byte. The pattern must also be grey, partly inked and
 * seamless when tiled. The helpers read one channel of the RGB buffer and average the absolute
 * differences between two columns or two rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "image/BitmapImage.h"
#include "platform/base/DataFolder.h"
#include "tonemap/engine/filters/PenInkPattern.h"

namespace {

int Value(const PenInkPattern& p, int x, int y)
{
    // Only the first channel is read. The grey test proves all three are equal, so it stands for
    // the whole pixel.
    return p.rgb[(std::size_t(y) * p.width + x) * 3];
}

// Mean difference between column a and column b.
double ColumnDifference(const PenInkPattern& p, int a, int b)
{
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        sum += std::abs(Value(p, a, y) - Value(p, b, y));
    return sum / p.height;
}

// Mean difference between rows a and b, taken over all columns.
double RowDifference(const PenInkPattern& p, int a, int b)
{
    double sum = 0;
    for (int x = 0; x < p.width; ++x)
        sum += std::abs(Value(p, x, a) - Value(p, x, b));
    return sum / p.width;
}

}  // namespace

// The shipped file is the generator's output, so the two never drift apart.
TEST(PenInkPattern, ShippedFileIsTheGeneratedTexture)
{
    const PenInkPattern pattern = MakePenInkPattern();
    CBitmapImage shipped;
    const std::string path = ProgramDataFolderPath() + "/" + kPenInkPatternFile;
    ASSERT_EQ(DetectFileType(path), IMAGE_BMP);
    ASSERT_EQ(shipped.Load(path, IMAGE_BMP), 0) << path;
    ASSERT_EQ(shipped.GetBits(), 24);
    ASSERT_EQ(shipped.GetWidth(), pattern.width);
    ASSERT_EQ(shipped.GetHeight(), pattern.height);
    EXPECT_TRUE(std::equal(pattern.rgb.begin(), pattern.rgb.end(), shipped.GetPixels()));
}

TEST(PenInkPattern, GreyInkOnWhitePaperThatTiles)
{
    const PenInkPattern p = MakePenInkPattern();
    ASSERT_EQ(p.rgb.size(), std::size_t(p.width) * p.height * 3);
    int ink = 0;
    for (std::size_t i = 0; i < p.rgb.size(); i += 3) {
        ASSERT_EQ(p.rgb[i], p.rgb[i + 1]);
        ASSERT_EQ(p.rgb[i], p.rgb[i + 2]);
        // A pixel counts as ink when it is below 200.
        ink += p.rgb[i] < 200;
    }
    const double share = double(ink) / (p.width * p.height);
    // Ink must cover between 15 and 50 percent of the tile.
    EXPECT_GT(share, 0.15);
    EXPECT_LT(share, 0.5);
    // Across the tile's seams the strokes continue as they do between neighbouring lines.
    EXPECT_LT(ColumnDifference(p, p.width - 1, 0), 1.5 * ColumnDifference(p, 100, 101));
    EXPECT_LT(RowDifference(p, p.height - 1, 0), 1.5 * RowDifference(p, 100, 101));
}
