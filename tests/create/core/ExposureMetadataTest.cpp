/*
 * Tests the exposure-metadata helpers against tables of inputs and expected results. It checks
 * which number text ParseDouble accepts, the EV that ExposureBiasFromText derives from rationals
 * or decimals, and what ReadExposureFromMetadata finds in JPEGs written with a chosen bias. It
 * also covers the list-line and extension formatting. Each table loop streams its input into the
 * failure message, so a failing case names itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BracketFixtures.h"
#include "TempDir.h"
#include "create/core/ExposureMetadata.h"

namespace {

TEST(ParseDouble, AcceptsNumbersBetweenBlanksAndZeroOnlyWhenWritten)
{
    const struct {
        const char* text;
        bool accepted;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},   {" \t-2.25 \t", true, -2.25}, {"0", true, 0.0},     {"0.00", true, 0.0},
        {"1e1", true, 10.0},  {"abc", false, 0.0},          {"", false, 0.0},      {"  ", false, 0.0},
        {"1.5x", false, 1.5}, {"-0", false, 0.0},           {".0", false, 0.0},    {"2 3", false, 2.0},
    };
    for (const auto& c : cases) {
        double value = -99.0;
        EXPECT_EQ(ParseDouble(c.text, value), c.accepted) << c.text;
        // Blank-only inputs and "abc" skip the value check. For the others, the parsed prefix is
        // stored even when the text is refused: "1.5x" leaves 1.5, and "2 3" leaves 2.0.
        if (std::string(c.text).find_first_not_of(" \t") != std::string::npos && std::string(c.text) != "abc")
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;  // stored even when refused
    }
}

TEST(ExposureBias, TextOfRationalsAndNumbers)
{
    const struct {
        const char* text;
        std::optional<double> ev;
    } cases[] = {
        {"-4/3", -4.0 / 3.0}, {"0/1", 0.0},          {"2/3", 2.0 / 3.0},      {"1.5", 1.5},
        {"1/0", std::nullopt}, {"1000/1", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt}, {"x/3", std::nullopt},  {"-20/1", -20.0},      {"41/2", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto ev = ExposureBiasFromText(c.text);
        // ASSERT stops the case on a mismatch, so the dereference of c.ev below only runs when
        // both sides hold a value.
        ASSERT_EQ(ev.has_value(), c.ev.has_value()) << c.text;
        if (ev)
            EXPECT_NEAR(*ev, *c.ev, 1e-12) << c.text;
    }
}

TEST(ExposureBias, ReadFromJpegMetadataByExtension)
{
    TempDir dir;
    const struct {
        const char* name;
        std::optional<std::pair<int, int>> bias;
        std::optional<double> ev;
    } cases[] = {
        {"zero.jpg", std::pair{0, 1}, 0.0},            // a recorded 0 is set
        {"third.JPEG", std::pair{-4, 3}, -4.0 / 3.0},  // extension in any case
        {"none.jpg", std::nullopt, std::nullopt},
        {"huge.jpg", std::pair{1000, 1}, std::nullopt},
        {"divzero.jpg", std::pair{1, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Writes a 16 x 8 JPEG that carries the rational bias, or no bias when none is given.
        ASSERT_TRUE(bracket::WriteCameraJpeg(dir.File(c.name), 16, 8, 0.0, c.bias));
        const auto ev = ReadExposureFromMetadata(dir.File(c.name));
        ASSERT_EQ(ev.has_value(), c.ev.has_value()) << c.name;
        if (ev)
            EXPECT_NEAR(*ev, *c.ev, 1e-12) << c.name;
    }
    // Anything else asks the RAW reader, which finds nothing in a plain picture or a missing file.
    std::rename(dir.File("third.JPEG").c_str(), dir.File("third.png").c_str());
    // The same bytes renamed to .png give no EV, so the reader is chosen by extension.
    EXPECT_FALSE(ReadExposureFromMetadata(dir.File("third.png")));
    EXPECT_FALSE(ReadExposureFromMetadata(dir.File("missing.nef")));
}

TEST(ExposureListLine, NameDotsAndSignedEv)
{
    EXPECT_EQ(ExposureListLine("/photos/IMG_1.JPG", 0.0), "IMG_1.JPG ... +0.00 EV");
    EXPECT_EQ(ExposureListLine("/photos/IMG_1.JPG", -2.0), "IMG_1.JPG ... -2.00 EV");
    // 1.875 rounds to +1.88, and zero is shown with a plus sign.
    EXPECT_EQ(ExposureListLine("plain.jpg", 1.875), "plain.jpg ... +1.88 EV");
    // Only the last path component counts, so a dot in a folder name gives no extension.
    EXPECT_EQ(LowerExtension("/a.b/file"), "");
    EXPECT_EQ(LowerExtension("/a/File.NEF"), "nef");
}

}  // namespace
