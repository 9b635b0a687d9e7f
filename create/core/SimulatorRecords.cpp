/*
 * Builds exposure records from the list's thumbnails and merges them into an HDR image. Only
 * thumbnails of the last one's size are kept, and the reference is the kept record with the
 * smallest absolute EV.
 */
#include "create/core/SimulatorRecords.h"

#include <cmath>

#include "create/core/SourceLoader.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"

int ChooseSimulatorReference(const std::vector<float>& evs)
{
    int reference = -1;
    float smallest = 100.0f;
    for (std::size_t i = 0; i < evs.size(); ++i) {
        // The strict comparison keeps the first of equal values: for -2, 0.5, -0.5, 1 the result
        // is index 1.
        if (std::fabs(evs[i]) < smallest) {
            smallest = std::fabs(evs[i]);
            reference = int(i);
        }
    }
    return reference;
}

SourceExposureList BuildSimulatorRecords(const std::vector<ThumbnailExposure>& items)
{
    SourceExposureList records;
    // An empty list or a null last thumbnail gives no records; the last thumbnail sets the size
    // every other one must match.
    if (items.empty() || !items.back().thumbnail)
        return records;
    const int width = items.back().thumbnail->GetWidth(), height = items.back().thumbnail->GetHeight();
    if (width <= 0 || height <= 0)
        return records;
    std::vector<float> evs;
    for (const ThumbnailExposure& item : items) {
        const CBitmapImage* thumbnail = item.thumbnail;
        if (!thumbnail || !thumbnail->HasPixels() || thumbnail->GetWidth() != width ||
            thumbnail->GetHeight() != height)
            continue;
        auto record = RecordFromPicture(*thumbnail, item.path, float(item.ev));
        if (!record)
            continue;
        // evs grows only alongside records, so an index into evs is the same index into records.
        evs.push_back(record->ev);
        records.push_back(std::move(record));
    }
    if (const int reference = ChooseSimulatorReference(evs); reference >= 0)
        records[std::size_t(reference)]->reference = true;
    return records;
}

bool MergeThumbnails(const std::vector<ThumbnailExposure>& items, CHdrImage& out)
{
    const SourceExposureList records = BuildSimulatorRecords(items);
    if (records.empty())
        return false;
    // MergeExposures reports success as 1; any other value is false.
    return out.MergeExposures(&records, nullptr, 0, nullptr, 0, nullptr) == 1;
}
