/*
 * Spells tone-settings streams by hand, field by field, and checks what ReadToneSettings does with
 * them. It must accept every method's layout and the optional light mask, load older streams that
 * end early, and refuse cut or out-of-range streams. WriteToneSettings must reproduce each
 * accepted stream byte for byte. In these streams a 0 byte comes before each optional group and a
 * 255 byte ends a group or the stream.
 */
#include "platform/archive/ToneSettings.h"

#include "StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// The parts of a stream, spelled from the layout.
StreamBytes MethodGroup(int method, int doubles)
{
    // The method number, then `doubles` doubles of 0.25*(i+1)+method; method 2 with 5 doubles
    // gives 2.25, 2.5, 2.75, 3.0 and 3.25.
    StreamBytes s;
    s.Int32(method);
    for (int i = 0; i < doubles; ++i)
        s.Double(0.25 * (i + 1) + method);
    return s;
}

StreamBytes Curve(int flag, std::initializer_list<std::pair<double, double>> points)
{
    StreamBytes s;
    // A flag, the point count, then each point's x and y as doubles.
    s.Int32(flag).Int32(int(points.size()));
    for (const auto& [x, y] : points)
        s.Double(x).Double(y);
    return s;
}

// Gamma, the three curves, clarity, de-haze and the filter.
StreamBytes Middle(double gamma = 1.3, int filter = 7)
{
    StreamBytes s;
    s.Double(gamma);
    s.Append(Curve(1, {{0, 0}, {0.3, 0.45}, {1, 1}}));
    s.Append(Curve(0, {{0, 0.5}, {1, 0.5}}));
    s.Append(Curve(1, {{0, 0.5}, {0.6, 0.2}, {1, 0.5}}));
    // Three int32s follow the curves; the last one is the filter number.
    s.Int32(1).Int32(0).Int32(filter);
    return s;
}

StreamBytes Tail()
{
    StreamBytes s;
    // Each tail group starts with a 0 byte: equalizer range 2, then a group with the profile path
    // and strength 0.5, then floats ending with Orton size 0.08; the final 255 closes the stream.
    s.Byte(0).Int32(2).Byte(0).Int32(1).String("/tmp/warm.cmf").Int32(1).Float(0.5f);
    s.Byte(0).Float(0.2f).Float(0.7f).Float(0.1f).Float(0.08f).Byte(255);
    return s;
}

StreamBytes LightMaskOn()
{
    StreamBytes s;
    // Mask on (1), channel 2, blur 3.5, a 256-entry table holding 0 to 255, then ten x/y pairs of
    // which only the first three are set and the rest hold -1; 255 closes the mask.
    s.Byte(0).Int32(1).Int32(2).Float(3.5f);
    for (int i = 0; i < 256; ++i)
        s.Float(float(i));
    for (int i = 0; i < 10; ++i)
        s.Float(i < 3 ? 0.1f * i : -1.0f).Float(i < 3 ? 0.2f * i : -1.0f);
    s.Byte(255);
    return s;
}

StreamBytes FullStream(int method, int doubles)
{
    StreamBytes s = MethodGroup(method, doubles);
    // Only method 0 carries the mask switch; other methods go straight to the 255.
    if (method == 0)
        s.Byte(0).Int32(0);  // no light mask: the end of the method group follows
    s.Byte(255);
    return s.Append(Middle()).Append(Tail());
}

bool Read(const StreamBytes& bytes, ToneSettings& settings, std::string* reason = nullptr)
{
    CArchiveReader ar(bytes.Bytes());
    const bool ok = ReadToneSettings(ar, settings);
    if (reason)
        *reason = ar.Error();
    return ok;
}

std::vector<std::uint8_t> Rewrite(const ToneSettings& settings)
{
    CArchiveWriter ar;
    WriteToneSettings(ar, settings);
    return ar.Bytes();
}
}  // namespace

// Every method's layout reads with its own number of doubles and writes back byte for byte.
TEST(ToneSettingsStreamTest, EveryMethodReadsAndWritesBackExactly)
{
    const struct {
        int method, doubles;
    } cases[] = {{-1, 3}, {0, 6}, {1, 6}, {2, 5}, {3, 3}, {4, 5}, {5, 5}};
    // Block sizes per method: 3 for -1 and 3, 6 for 0 and 1, and 5 for 2, 4 and 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const StreamBytes bytes = FullStream(c.method, c.doubles);
        ToneSettings s;
        ASSERT_TRUE(Read(bytes, s));
        EXPECT_EQ(s.method, c.method);
        ASSERT_EQ(int(s.block.size()), c.doubles);
        // The last double is 0.25*doubles+method, for example 3.25 for method 2 with 5 doubles,
        // which shows that every double was read.
        EXPECT_EQ(s.block.back(), 0.25 * c.doubles + c.method);
        EXPECT_EQ(s.hasLightMask, c.method == 0);
        EXPECT_EQ(s.gamma, 1.3);
        EXPECT_EQ(s.curves.points.size(), 3u);
        EXPECT_EQ(s.hueShift.points[1].y, 0.2);
        EXPECT_EQ(s.filter, 7);
        EXPECT_EQ(s.equalizerRange, 2);
        EXPECT_EQ(s.matchProfile, "/tmp/warm.cmf");
        EXPECT_EQ(s.matchStrength, 0.5f);
        EXPECT_EQ(s.ortonSize, 0.08f);
        EXPECT_EQ(Rewrite(s), bytes.Bytes());
    }
}

TEST(ToneSettingsStreamTest, EyeCatchingWithLightMaskCarriesTheMaskAndTwoEnds)
{
    StreamBytes bytes = MethodGroup(0, 6);
    // The mask's 255 and then the method group's 255 make the two ends.
    bytes.Append(LightMaskOn()).Byte(255).Append(Middle()).Append(Tail());
    ToneSettings s;
    ASSERT_TRUE(Read(bytes, s));
    EXPECT_EQ(s.lightMask.enabled, 1);
    EXPECT_EQ(s.lightMask.channel, 2);
    EXPECT_EQ(s.lightMask.blur, 3.5f);
    EXPECT_EQ(s.lightMask.table[200], 200.0f);
    EXPECT_EQ(s.lightMask.x[2], 0.2f);
    EXPECT_EQ(s.lightMask.y[9], -1.0f);
    EXPECT_EQ(Rewrite(s), bytes.Bytes());
}

// Older and shorter streams: the groups that are missing stay unset.
TEST(ToneSettingsStreamTest, ShortLayoutsLoadWithWhatTheyHold)
{
    ToneSettings s;
    StreamBytes beforeMask = MethodGroup(0, 6);
    beforeMask.Byte(255).Append(Middle()).Append(Tail());
    ASSERT_TRUE(Read(beforeMask, s));
    EXPECT_FALSE(s.hasLightMask);

    StreamBytes endsAfterFilter = MethodGroup(2, 5);
    // A 255 right after the filter ends the stream, and the groups after it stay unset.
    endsAfterFilter.Byte(255).Append(Middle()).Byte(255);
    ASSERT_TRUE(Read(endsAfterFilter, s));
    EXPECT_EQ(s.filter, 7);
    EXPECT_FALSE(s.hasEqualizerRange || s.hasColorGroup || s.hasBwGroup);

    StreamBytes endsAfterRange = MethodGroup(2, 5);
    // This stream ends after the equalizer range, so the range is set while the next group is not.
    endsAfterRange.Byte(255).Append(Middle()).Byte(0).Int32(2).Byte(255);
    ASSERT_TRUE(Read(endsAfterRange, s));
    EXPECT_TRUE(s.hasEqualizerRange);
    EXPECT_FALSE(s.hasColorGroup);
}

// Every prefix of a full stream is refused, and the record handed in is left as it was.
TEST(ToneSettingsStreamTest, CutStreamsAreRefusedAtEveryLength)
{
    StreamBytes whole = MethodGroup(0, 6);
    whole.Append(LightMaskOn()).Byte(255).Append(Middle()).Append(Tail());
    const std::vector<std::uint8_t>& bytes = whole.Bytes();
    // Every length short of the full stream, starting from 0, must fail and leave method at 4.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ToneSettings s;
        s.method = 4;
        CArchiveReader ar(std::span(bytes.data(), length));
        ASSERT_FALSE(ReadToneSettings(ar, s)) << length;
        EXPECT_EQ(s.method, 4);
    }
}

TEST(ToneSettingsStreamTest, ValuesOutOfTheirRangesAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Builds a stream using the block size that ToneSettingsBlockSize gives and the usual tail, so
    // only the given middle can be at fault.
    auto withMiddle = [](int method, const StreamBytes& middle) {
        StreamBytes s = MethodGroup(method, ToneSettingsBlockSize(method));
        s.Byte(255).Append(middle).Append(Tail());
        return s;
    };
    StreamBytes nanBlock;
    // Method 3 with three doubles, of which the second is NaN.
    nanBlock.Int32(3).Double(1).Double(nan).Double(1).Byte(255).Append(Middle()).Append(Tail());
    StreamBytes blurTooLarge = MethodGroup(0, 6);
    blurTooLarge.Byte(0).Int32(1).Int32(0).Float(21.0f);
    StreamBytes channel = MethodGroup(0, 6);
    channel.Byte(0).Int32(1).Int32(4);
    StreamBytes maskFlag = MethodGroup(0, 6);
    // Mask switch 2, which is neither off (0) nor on (1).
    maskFlag.Byte(0).Int32(2);
    StreamBytes oneCurvePoint;
    oneCurvePoint.Double(1.0).Append(Curve(1, {{0.5, 0.5}}));
    StreamBytes curveOutOfOrder;
    curveOutOfOrder.Double(1.0).Append(Curve(1, {{0.6, 0}, {0.2, 1}}));
    StreamBytes curveAboveOne;
    curveAboveOne.Double(1.0).Append(Curve(1, {{0, 0}, {1, 1.5}}));
    StreamBytes hugeCount;
    hugeCount.Double(1.0).Int32(1).Int32(0x7fffffff);
    StreamBytes rangeThree = MethodGroup(1, 6);
    rangeThree.Byte(255).Append(Middle()).Byte(0).Int32(3);
    StreamBytes hugeString = MethodGroup(1, 6);
    // A string prefix whose four-byte length is 0xFFFFFFF0, far more than the stream holds.
    hugeString.Byte(255).Append(Middle()).Byte(0).Int32(1).Byte(0).Int32(0).Byte(0xFF).Raw(0xFFFF, 2).Raw(0xFFFFFFF0u, 4);
    StreamBytes longString = MethodGroup(1, 6);
    // A three-byte prefix announcing 5000 bytes, followed by only eight zero bytes.
    longString.Byte(255).Append(Middle()).Byte(0).Int32(1).Byte(0).Int32(0).Byte(0xFF).Raw(5000, 2);
    longString.Append(StreamBytes().Raw(0, 8));

    const struct {
        const char* name;
        StreamBytes bytes;
    } cases[] = {
        {"method 6", FullStream(6, 0)},
        {"method -2", FullStream(-2, 0)},
        {"NaN in a block", nanBlock},
        {"infinite gamma", withMiddle(2, Middle(inf))},
        {"filter 26", withMiddle(2, Middle(1.0, 26))},
        {"filter -1", withMiddle(2, Middle(1.0, -1))},
        {"light-mask switch 2", maskFlag},
        {"light-mask channel 4", channel},
        {"light-mask blur 21", blurTooLarge},
        {"one curve point", withMiddle(2, oneCurvePoint)},
        {"curve out of order", withMiddle(2, curveOutOfOrder)},
        {"curve above 1", withMiddle(2, curveAboveOne)},
        {"huge curve count", withMiddle(2, hugeCount)},
        {"equalizer range 3", rangeThree},
        {"huge string", hugeString},
        {"string of 5000 bytes", longString},
    };
    for (const auto& c : cases) {
        ToneSettings s;
        std::string reason;
        EXPECT_FALSE(Read(c.bytes, s, &reason)) << c.name;
        // Each refusal must also leave a reason in the reader's error.
        EXPECT_FALSE(reason.empty()) << c.name;
    }
}

TEST(ToneSettingsStreamTest, LightMaskEntriesAndPointsOutsideTheirRangesAreRefused)
{
    // Each pair puts one bad value into the mask: table entry 7 set to 256 or -1, or every x set
    // to 1.5 or -0.5.
    for (const auto& [entry, point] : {std::pair{256.0f, 0.5f}, {-1.0f, 0.5f}, {10.0f, 1.5f}, {10.0f, -0.5f}}) {
        StreamBytes s = MethodGroup(0, 6);
        s.Byte(0).Int32(1).Int32(0).Float(0);
        for (int i = 0; i < 256; ++i)
            s.Float(i == 7 ? entry : 1.0f);
        for (int i = 0; i < 10; ++i)
            s.Float(point).Float(0.5f);
        // Closes the mask and then the method group.
        s.Byte(255).Byte(255).Append(Middle()).Append(Tail());
        ToneSettings settings;
        EXPECT_FALSE(Read(s, settings)) << entry << " " << point;
    }
}
