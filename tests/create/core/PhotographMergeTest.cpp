// The merge of a JPEG bracket made from a real HDR photograph: a wall lamp whose core clips in
// every picture, where JPEG's noise puts single channels just under the clip level.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "create/core/SourceLoader.h"
#include "image/HdrImage.h"

namespace {

// Linear radiance, three values a pixel.
struct Radiance {
    int width = 0, height = 0;
    std::vector<double> rgb;

    double At(int x, int y, int c) const { return rgb[(std::size_t(y) * width + x) * 3 + c]; }
    double Luminance(int x, int y) const { return 0.2126 * At(x, y, 0) + 0.7152 * At(x, y, 1) + 0.0722 * At(x, y, 2); }
};

Radiance Decode(const CHdrImage& image)
{
    Radiance r{image.GetWidth(), image.GetHeight(), {}};
    r.rgb.resize(image.GetPixelCount() * 3);
    for (std::size_t p = 0; p < image.GetPixelCount(); ++p) {
        const std::uint8_t* px = image.GetData() + p * 4;
        for (int c = 0; c < 3; ++c)
            r.rgb[p * 3 + c] = px[3] ? px[c] * image.DecodeScale(px[3]) : 0.0;
    }
    return r;
}

// A channel against the median of the same channel in its eight neighbours.
double AgainstNeighbours(const Radiance& r, int x, int y, int c)
{
    std::array<double, 8> around;
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                around[n++] = r.At(x + dx, y + dy, c);
    std::nth_element(around.begin(), around.begin() + 4, around.end());
    return around[4] > 0.0 ? r.At(x, y, c) / around[4] : 1.0;
}

// Coloured specks, counted per channel in the brightest tenth of the merge: a channel below
// half or above twice its neighbours where the real scene's channel is within a quarter of its
// own neighbours (the scene has no speck there).
int CountSpecks(const Radiance& merged, const Radiance& scene)
{
    std::vector<double> luminance;
    for (int y = 0; y < merged.height; ++y)
        for (int x = 0; x < merged.width; ++x)
            luminance.push_back(merged.Luminance(x, y));
    const auto tenth = luminance.begin() + std::ptrdiff_t(luminance.size() * 9 / 10);
    std::nth_element(luminance.begin(), tenth, luminance.end());
    const double bright = *tenth;
    int specks = 0;
    for (int y = 1; y + 1 < merged.height; ++y)
        for (int x = 1; x + 1 < merged.width; ++x) {
            if (merged.Luminance(x, y) < bright)
                continue;
            for (int c = 0; c < 3; ++c) {
                const double inScene = AgainstNeighbours(scene, x, y, c);
                const double inMerge = AgainstNeighbours(merged, x, y, c);
                specks += inScene > 0.75 && inScene < 1.0 / 0.75 && (inMerge < 0.5 || inMerge > 2.0);
            }
        }
    return specks;
}

SourceExposureList LoadLampBracket(const std::vector<std::string>& evs)
{
    SourceExposureList list;
    for (const std::string& ev : evs) {
        std::string error;
        auto record = LoadSourceExposure(HALVORA_TEST_DATA_DIR "/lamp_ev" + ev + ".jpg", std::stof(ev), error);
        EXPECT_TRUE(record) << error;
        if (record)
            list.push_back(std::move(record));
    }
    return list;
}

// Pixels where some channel reads above 250 in every picture: the clipped core of the lamp.
int ClippedEverywhere(const SourceExposureList& list)
{
    int clipped = 0;
    for (std::size_t p = 0; p < list[0]->pixels8.size(); p += 3)
        for (int c = 0; c < 3; ++c) {
            bool everywhere = true;
            for (const auto& s : list)
                everywhere = everywhere && s->pixels8[p + c] > 250;
            if (everywhere) {
                ++clipped;
                break;
            }
        }
    return clipped;
}

}  // namespace

TEST(PhotographMerge, ClippedHighlightsOfAJpegBracketHaveNoColouredSpecks)
{
    CHdrImage sceneImage;
    ASSERT_EQ(0, sceneImage.ReadRadiance(HALVORA_TEST_DATA_DIR "/lamp.hdr"));
    const Radiance scene = Decode(sceneImage);
    const std::vector<std::string> brackets[] = {{"-4", "+0", "+4"}, {"-4", "-2", "+0", "+2", "+4"}};
    for (const auto& evs : brackets) {
        const SourceExposureList list = LoadLampBracket(evs);
        ASSERT_EQ(evs.size(), list.size());
        ASSERT_EQ(scene.width, list[0]->width);
        ASSERT_GT(ClippedEverywhere(list), 100);
        for (int weighting : {0, 1}) {
            CHdrImage merged;
            ASSERT_EQ(1, merged.MergeExposures(&list, nullptr, weighting, nullptr, 0, nullptr));
            EXPECT_LE(CountSpecks(Decode(merged), scene), 5)
                << evs.size() << " pictures, weighting " << weighting;
        }
    }
}
