/*
 * Checks that resizing the engine's pseudo source keeps a uniform RGB picture uniform at the new
 * size. It covers 8-bit and 16-bit sources and smooth and bicubic requests, and checks that a
 * resize fails before any source is set. Each case builds a fresh engine, loads a 31 by 17 source,
 * resizes it, then reads the engine's size and buffer fields directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tonemap/engine/ToneMapEngine.h"

namespace {

template <typename T>
std::vector<T> Flat(int width, int height, T value)
{
    // Three interleaved channel values per pixel; the size_t cast makes the product be computed in
    // size_t rather than int.
    return std::vector<T>(std::size_t(width) * height * 3, value);
}

struct ResizeCase {
    const char* name;
    bool sixteenBit;
    bool bicubic;
    int requestedWidth, requestedHeight;
};

}  // namespace

// A flat picture stays flat through every resampler, and no side ends below ten pixels.
TEST(PseudoSourceResize, EveryResamplerKeepsAFlatPictureFlatAtTheNewSize)
{
    const ResizeCase cases[] = {
        {"8-bit smooth up", false, false, 62, 34},
        {"8-bit smooth down", false, false, 12, 11},
        {"8-bit bicubic", false, true, 45, 23},
        {"16-bit smooth", true, false, 45, 23},
        {"16-bit ignores bicubic", true, true, 20, 12},
        {"tiny sides raised to ten", false, false, 3, 1},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CToneMapEngine engine;
        const auto picture8 = Flat<std::uint8_t>(31, 17, 140);
        const auto picture16 = Flat<std::uint16_t>(31, 17, 40000);
        ASSERT_TRUE(c.sixteenBit ? engine.SetPseudoSource16(picture16.data(), 31, 17)
                                 : engine.SetPseudoSource8(picture8.data(), 31, 17));
        ASSERT_TRUE(engine.ResizePseudoSource(c.requestedWidth, c.requestedHeight, c.bicubic));
        // Sides below ten come back as ten, so the request 3 by 1 expects a 10 by 10 result.
        const int width = std::max(c.requestedWidth, 10), height = std::max(c.requestedHeight, 10);
        EXPECT_EQ(engine.m_nPseudoWidth, width);
        EXPECT_EQ(engine.m_nPseudoHeight, height);
        const std::size_t values = std::size_t(width) * height * 3;
        for (std::size_t i = 0; i < values; ++i) {
            if (c.sixteenBit) {
                ASSERT_EQ(engine.m_pPseudoSource16[i], 40000) << i;
            } else {
                ASSERT_EQ(engine.m_pPseudoSource8[i], 140) << i;
            }
        }
        // A 16-bit source leaves no 8-bit buffer, while an 8-bit source keeps one.
        EXPECT_EQ(engine.m_pPseudoSource8 == nullptr, c.sixteenBit);
    }
}

TEST(PseudoSourceResize, WithoutAPictureNothingHappens)
{
    CToneMapEngine engine;
    // No SetPseudoSource call came first, so the resize returns false and the width stays at zero.
    EXPECT_FALSE(engine.ResizePseudoSource(100, 100, false));
    EXPECT_EQ(engine.m_nPseudoWidth, 0);
}
