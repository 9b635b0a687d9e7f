#include "create/core/SimulatorRecords.h"

#include <cmath>

#include "image/BitmapImage.h"
#include "image/HdrImage.h"

int ChooseSimulatorReference(const std::vector<float>& evs)
{
    int reference = -1;
    float smallest = 100.0f;
    for (std::size_t i = 0; i < evs.size(); ++i) {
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
        CBitmapImage expanded;
        if (thumbnail->GetBits() != 24) {
            if (thumbnail->ExpandTo24(expanded) != 0)
                continue;
            thumbnail = &expanded;
        }
        auto record = std::make_unique<SourceExposure>();
        record->width = width;
        record->height = height;
        record->ev = float(item.ev);
        record->factor = std::pow(2.0f, record->ev);
        record->path = item.path;
        record->pixels8.assign(thumbnail->GetPixels(), thumbnail->GetPixels() + std::size_t(width) * height * 3);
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
    return out.MergeExposures(&records, nullptr, 0, nullptr, 0, nullptr) == 1;
}
