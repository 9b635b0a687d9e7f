#include "platform/archive/CurveFile.h"

#include "platform/archive/ArchiveReader.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SafeFileWriter.h"

#include <cstdint>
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

}  // namespace

bool ReadCurveFile(const std::string& path, std::vector<CurvePoint>& points)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadSmallFile(path, bytes))
        return false;
    CArchiveReader ar(bytes);
    std::int32_t count = 0;
    // The size must be exactly what the count promises: a short file is truncated, a longer
    // one is not a curve file.
    if (!ar.ReadInt32(count) || !IsCurvePointCount(count) || ar.Remaining() != kPointBytes * std::size_t(count))
        return false;
    std::vector<CurvePoint> loaded(static_cast<std::size_t>(count));
    for (CurvePoint& point : loaded) {
        ar.ReadDouble(point.x);
        ar.ReadDouble(point.y);
    }
    if (!IsSoundCurve(loaded))
        return false;
    points = std::move(loaded);
    return true;
}

bool WriteCurveFile(const std::string& path, const std::vector<CurvePoint>& points, LinkRule links)
{
    if (points.size() > std::size_t(std::numeric_limits<std::int32_t>::max()) / kPointBytes)
        return false;
    CArchiveWriter ar;
    ar.WriteInt32(std::int32_t(points.size()));
    for (const CurvePoint& point : points) {
        ar.WriteDouble(point.x);
        ar.WriteDouble(point.y);
    }
    return WriteFileSafely(path, ar.Bytes().data(), ar.Bytes().size(), links);
}
