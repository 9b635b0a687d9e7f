// Colour-match profiles: the byte layout read back exactly, hostile files refused with nothing
// changed, names cleaned, stored names resolved only inside the profile folder, and the rule for
// settings streams that switch matching on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "TempDir.h"
#include "platform/archive/ArchiveWriter.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/finishing/ColorMatchProfile.h"

namespace {

// A profile built from the layout by hand, not by the writer.
struct ProfileSpec {
    // Leading int32 of the file. The read test parses 7 as well as this default, so the parser
    // accepts more than one value here.
    std::int32_t first = 12321;
    std::int32_t width = 3;
    std::int32_t height = 2;
    // Whether the trailing int32 (last) is written. A file without it still parses.
    bool trailer = true;
    std::int32_t last = -1;
};

// Reference CDF entry: (i+1)/256, lowered by channel*0.001 except at index 255. Entry 255 is
// therefore exactly 1 for every channel. For example, channel 2, index 3 gives 4/256 - 0.002 =
// 0.013625.
double CdfValue(int channel, int i)
{
    return (i + 1) / 256.0 - channel * 1e-3 * (i < 255);
}

// Writes these parts in order: the leading int32, then a zero byte read as an empty string, then
// width and height. Next come width*height*3 thumbnail bytes, then 256 entries of three doubles
// interleaved by channel, then the optional trailer. For 3 by 2 that is 13 header bytes, 18 pixel
// bytes, 6144 bytes of doubles and 4 bytes of trailer.
std::vector<std::uint8_t> HandMadeProfile(const ProfileSpec& spec)
{
    CArchiveWriter ar;
    ar.WriteInt32(spec.first);
    ar.WriteByte(0);
    ar.WriteInt32(spec.width);
    ar.WriteInt32(spec.height);
    for (int i = 0; i < 3 * spec.width * spec.height; ++i)
        ar.WriteByte(std::uint8_t(i * 7));
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            ar.WriteDouble(CdfValue(c, i));
    if (spec.trailer)
        ar.WriteInt32(spec.last);
    return ar.Bytes();
}

std::vector<std::uint8_t> WithDoubleAt(std::vector<std::uint8_t> bytes, std::size_t index, double value)
{
    // The offset skips the 13-byte header and the 18 bytes of a 3 by 2 thumbnail. index counts
    // doubles in file order, i*3 + c, so 767 is the last double: channel 2 of entry 255.
    std::memcpy(bytes.data() + 13 + 18 + index * 8, &value, 8);
    return bytes;
}

TEST(ColorMatchProfile, ReadsTheLayoutExactly)
{
    for (const ProfileSpec spec : {ProfileSpec{}, ProfileSpec{7, 3, 2, true, 99}, ProfileSpec{12321, 3, 2, false}}) {
        ColorMatchReference reference;
        std::string reason;
        ASSERT_TRUE(ParseColorMatchProfile(HandMadeProfile(spec), reference, reason)) << reason;
        EXPECT_EQ(reference.thumb.GetWidth(), 3);
        EXPECT_EQ(reference.thumb.GetHeight(), 2);
        EXPECT_EQ(reference.thumb.GetPixels()[5], 35);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(reference.cdf[c][i], CdfValue(c, i));
    }
}

TEST(ColorMatchProfile, RefusesHostileFilesAndKeepsTheReference)
{
    const std::vector<std::uint8_t> good = HandMadeProfile({});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Every case must be refused. Sizes of 0, 121, 77 and a negative height are refused, while the
    // default 3 by 2 is read. A NaN at channel 1 of entry 3 is refused, as are 1.5 at channel 1 of
    // entry 233 and -0.25 at the first double. A non-empty string after the leading int is also
    // refused.
    std::vector<Case> cases = {
        {"width 0", HandMadeProfile({12321, 0, 2})},
        {"width 121", HandMadeProfile({12321, 121, 2})},
        {"height 77", HandMadeProfile({12321, 3, 77})},
        {"negative height", HandMadeProfile({12321, 3, -5})},
        {"NaN", WithDoubleAt(good, 10, std::numeric_limits<double>::quiet_NaN())},
        {"1.5", WithDoubleAt(good, 700, 1.5)},
        {"negative", WithDoubleAt(good, 0, -0.25)},
        {"a string instead of the empty one", [] {
             CArchiveWriter ar;
             ar.WriteInt32(12321);
             ar.WriteByte(200);
             return ar.Bytes();
         }()},
    };
    // The cuts leave an empty file, part of the leading int (3), part of the height (12), part of
    // the thumbnail (20), the end of the thumbnail with no doubles (31), and half of the last
    // double (31 + 8*767 + 4).
    for (std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(12), std::size_t(20), std::size_t(31),
                            std::size_t(31 + 8 * 767 + 4)})
        cases.push_back({"cut", std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut))});
    std::vector<std::uint8_t> tail = good;
    tail.push_back(0);
    cases.push_back({"a byte after the trailer", tail});
    // Dropping two bytes leaves half of the four-byte trailer. That file is refused, although a
    // file with no trailer at all is read.
    std::vector<std::uint8_t> partTrailer(good.begin(), good.end() - 2);
    cases.push_back({"half a trailer", partTrailer});

    // A refused parse must give a reason and leave the reference untouched. The thumbnail stays
    // empty and the marked entry keeps 0.5.
    for (const Case& c : cases) {
        ColorMatchReference reference;
        reference.cdf[1][5] = 0.5;
        std::string reason;
        EXPECT_FALSE(ParseColorMatchProfile(c.bytes, reference, reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_FALSE(reference.thumb.HasPixels()) << c.name;
        EXPECT_EQ(reference.cdf[1][5], 0.5) << c.name;
    }
}

TEST(ColorMatchProfile, AllowsRoundingAboveOne)
{
    ColorMatchReference reference;
    std::string reason;
    // 5e-10 above 1 at the last double is accepted as rounding, while 1.5 elsewhere is refused.
    EXPECT_TRUE(ParseColorMatchProfile(WithDoubleAt(HandMadeProfile({}), 767, 1.0 + 5e-10), reference, reason));
}

TEST(ColorMatchProfile, WriterFollowsTheLayoutAndSkipsEmptyThumbnails)
{
    TempDir dir;
    CBitmapImage thumb;
    const std::uint8_t pixels[3 * 3 * 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // CreateFromRgb24 returns 0 on success here.
    ASSERT_EQ(thumb.CreateFromRgb24(pixels, 3, 2), 0);
    double cdf[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            cdf[c][i] = CdfValue(c, i);
    ASSERT_TRUE(WriteColorMatchProfileFile(dir.File("a.cmf"), thumb, cdf));
    std::vector<std::uint8_t> expected = HandMadeProfile({});
    // The written file must equal the hand-made default with the i*7 bytes replaced by the real
    // pixels. So the writer also puts out the leading 12321, the empty string and a trailer of -1.
    std::memcpy(expected.data() + 13, pixels, sizeof pixels);
    EXPECT_EQ(ReadFileBytes(dir.File("a.cmf")), expected);

    CBitmapImage empty;
    // An empty thumbnail is refused, and no file is created.
    EXPECT_FALSE(WriteColorMatchProfileFile(dir.File("b.cmf"), empty, cdf));
    EXPECT_FALSE(std::filesystem::exists(dir.File("b.cmf")));
}

TEST(ColorMatchProfile, CleansNames)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Warm:Sky*", "Warm_Sky_"},
        {"a b#%/,;\"'&^@?|<>", "a_b______________"},
        {"Sunset (warm)", "Sunset_(warm)"},
        {"back\\slash\tend", "back\\slash_end"},
        {"../up", "_._up"},
        {".hidden", "_hidden"},
        {"..", "_."},
        {"Été-1.5 [v2]+~=!$", "Été-1.5_[v2]+~=!$"},
        {"", ""},
    };
    // The cases show that most punctuation, spaces and tabs become underscores, and so does a
    // slash, while a backslash and accented letters are kept. A leading dot becomes an underscore,
    // so "../up" turns into "_._up" and ".." into "_.".
    for (const auto& c : cases)
        EXPECT_EQ(CleanProfileName(c.in), c.out) << c.in;
}

TEST(ColorMatchProfile, ResolvesStoredNamesOnlyInsideTheFolder)
{
    TempDir dir;
    TempDir other;
    WriteFileText(other.File("out.cmf"), "x");
    // A link inside the folder points to a file outside it, and it must resolve to an empty
    // string.
    std::filesystem::create_symlink(other.File("out.cmf"), dir.File("link.cmf"));
    // Expected paths are built on the canonical folder path.
    const std::string base = std::filesystem::canonical(dir.Path()).string();
    const struct {
        std::string stored;
        std::string expected;
    } cases[] = {
        {"C:\\Program Files\\Old\\Warm.cmf", base + "/Warm.cmf"},
        {other.File("Warm.cmf"), base + "/Warm.cmf"},
        {"../Warm.cmf", base + "/Warm.cmf"},
        {"Last_File.tmp", base + "/Last_File.tmp"},
        {"/x/..", ""},
        {"link.cmf", ""},
        {"Warm.krs", ""},
        {"Warm.cmf.txt", ""},
        {".cmf", ""},
        {"last_file.tmp", ""},
        {"", ""},
    };
    // A stored name keeps only its file name, whatever separator or folder it carries, and
    // resolves under the profile folder. These resolve to an empty string: a name of "..", a link,
    // a non-.cmf extension, a bare ".cmf", a wrong-case last_file.tmp, and an empty name.
    for (const auto& c : cases)
        EXPECT_EQ(ResolveProfilePath(dir.Path(), c.stored), c.expected) << c.stored;
}

TEST(ColorMatchProfile, ListsRegularProfilesByName)
{
    TempDir dir;
    for (const char* name : {"b.cmf", "A.cmf", "c.CMF", "d.txt", "Last_File.tmp"})
        WriteFileText(dir.File(name), "x");
    std::filesystem::create_directory(dir.File("folder.cmf"));
    std::filesystem::create_symlink(dir.File("b.cmf"), dir.File("e.cmf"));
    // Of the eight entries only A.cmf and b.cmf qualify. c.CMF has an upper-case extension,
    // folder.cmf is a directory and e.cmf is a link. d.txt and Last_File.tmp have other
    // extensions.
    const std::vector<std::string> paths = ListColorMatchProfiles(dir.Path());
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(ProfileFileName(paths[0]), "A.cmf");
    EXPECT_EQ(ProfileFileName(paths[1]), "b.cmf");
    // The display name drops the folder and the .cmf and turns underscores into spaces, including
    // the trailing one.
    EXPECT_EQ(ProfileDisplayName("/p/Warm_Sky_.cmf"), "Warm Sky ");
}

class StreamMatch : public ::testing::Test {
protected:
    // Each test gets a folder that the engine reads profiles from. It holds a valid profile and
    // one with width 0, which parsing refuses.
    void SetUp() override
    {
        engine.m_strProfileFolder = dir.Path();
        WriteFileBytes(dir.File("Warm.cmf"), HandMadeProfile({}));
        WriteFileBytes(dir.File("Broken.cmf"), HandMadeProfile({12321, 0, 2}));
    }
    TempDir dir;
    CToneMapEngine engine;
};

TEST_F(StreamMatch, FollowsTheReferenceRule)
{
    // Nothing held: an empty path cannot switch matching on.
    EXPECT_EQ(engine.ApplyStreamMatch(true, ""), MatchStreamOutcome::Off);
    EXPECT_EQ(engine.m_bColorMatch, 0);

    // The foreign folder in the stored path is ignored: Warm.cmf is found in the profile folder
    // and its tables are loaded.
    EXPECT_EQ(engine.ApplyStreamMatch(true, "C:\\elsewhere\\Warm.cmf"), MatchStreamOutcome::Loaded);
    EXPECT_EQ(engine.m_bColorMatch, 1);
    EXPECT_EQ(ProfileFileName(engine.m_matchProfile), "Warm.cmf");
    EXPECT_EQ(engine.m_colorMatch.m_matchCdf[2][3], CdfValue(2, 3));

    // Held: an empty path keeps it.
    engine.m_bColorMatch = 0;
    EXPECT_EQ(engine.ApplyStreamMatch(true, ""), MatchStreamOutcome::KeptHeld);
    EXPECT_EQ(engine.m_bColorMatch, 1);

    // A missing file, a refused file and a name that is not .cmf each switch matching off. The
    // tables loaded before are left as they were.
    for (const char* missing : {"Gone.cmf", "Broken.cmf", "Warm.png"}) {
        engine.m_bColorMatch = 1;
        EXPECT_EQ(engine.ApplyStreamMatch(true, missing), MatchStreamOutcome::Missing) << missing;
        EXPECT_EQ(engine.m_bColorMatch, 0) << missing;
        EXPECT_EQ(engine.m_colorMatch.m_matchCdf[2][3], CdfValue(2, 3)) << "a refused file changes nothing";
    }
    // A first argument of false gives Off even when the name would resolve.
    EXPECT_EQ(engine.ApplyStreamMatch(false, "Warm.cmf"), MatchStreamOutcome::Off);
    EXPECT_EQ(engine.m_bColorMatch, 0);
}

TEST_F(StreamMatch, LoadImageTakesThePictureAndWritesTheLastFile)
{
    CBitmapImage picture;
    // A 300 by 150 picture with red 200 and green and blue 40 in every pixel.
    std::vector<std::uint8_t> rgb(300 * 150 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i % 3 == 0 ? 200 : 40);
    ASSERT_EQ(picture.CreateFromRgb24(rgb.data(), 300, 150), 0);
    ASSERT_TRUE(engine.LoadMatchReference(picture));
    EXPECT_EQ(engine.m_bColorMatch, 1);
    EXPECT_TRUE(engine.m_matchProfile.empty());
    // The picture is fitted to 120 wide, so 300x150 becomes 120x60.
    EXPECT_EQ(engine.m_matchThumb.GetWidth(), 120);
    EXPECT_EQ(engine.m_matchThumb.GetHeight(), 60);
    // Every red value is 200, so the red CDF is 0 up to 199 and 1 from 200 on.
    EXPECT_EQ(engine.m_colorMatch.m_matchCdf[0][199], 0.0);
    EXPECT_EQ(engine.m_colorMatch.m_matchCdf[0][200], 1.0);
    ColorMatchReference last;
    std::string reason;
    // Loading also writes the last-match file. Read back, its green CDF is 1 at 40 and its first
    // thumbnail byte is the red 200.
    ASSERT_TRUE(ReadColorMatchProfileFile(engine.LastMatchFilePath(), last, reason)) << reason;
    EXPECT_EQ(last.cdf[1][40], 1.0);
    EXPECT_EQ(last.thumb.GetPixels()[0], 200);

    CBitmapImage empty;
    // An empty picture is refused, and the 120-wide thumbnail already loaded stays.
    EXPECT_FALSE(engine.LoadMatchReference(empty));
    EXPECT_EQ(engine.m_matchThumb.GetWidth(), 120);
}

}  // namespace
