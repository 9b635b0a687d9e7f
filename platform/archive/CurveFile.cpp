#include "platform/archive/CurveFile.h"

#include "platform/base/RegularFile.h"
#include "platform/base/SafeFileWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kPointBytes = 16;

// The file's bytes, or false when it cannot be read or is larger than any curve file.
bool ReadSmallFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t kMaxBytes = kCountBytes + kPointBytes * kMaxCurveFilePoints;
    return ReadSmallRegularFile(path, kMaxBytes, bytes) == SmallFileRead::kRead;
}

std::int32_t ReadInt32(const std::uint8_t* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

double ReadDouble(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void AppendInt32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(std::uint32_t(value) >> (8 * i)));
}

void AppendDouble(std::vector<std::uint8_t>& out, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(bits >> (8 * i)));
}

}  // namespace

bool ReadCurveFile(const std::string& path, std::vector<CurvePoint>& points)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadSmallFile(path, bytes) || bytes.size() < kCountBytes)
        return false;
    const std::int32_t count = ReadInt32(bytes.data());
    // The size must be exactly what the count promises: a short file is truncated, a longer
    // one is not a curve file.
    if (!IsCurvePointCount(count) || bytes.size() != kCountBytes + kPointBytes * std::size_t(count))
        return false;
    std::vector<CurvePoint> loaded(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const std::uint8_t* record = bytes.data() + kCountBytes + kPointBytes * i;
        loaded[i] = {ReadDouble(record), ReadDouble(record + 8)};
    }
    if (!IsSoundCurve(loaded))
        return false;
    points = std::move(loaded);
    return true;
}

bool WriteCurveFile(const std::string& path, const std::vector<CurvePoint>& points)
{
    if (points.size() > std::size_t(std::numeric_limits<std::int32_t>::max()) / kPointBytes)
        return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kCountBytes + kPointBytes * points.size());
    AppendInt32(bytes, std::int32_t(points.size()));
    for (const CurvePoint& point : points) {
        AppendDouble(bytes, point.x);
        AppendDouble(bytes, point.y);
    }
    CSafeFileWriter writer;
    if (!writer.Open(path) || !writer.Write(bytes.data(), bytes.size()) || !writer.Commit()) {
        writer.Abandon();
        return false;
    }
    return true;
}
