#include "bench/BenchSources.h"

#include <chrono>
#include <cmath>

#include "bench/BenchCommand.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "image/RawDecode.h"

namespace {

std::unique_ptr<SourceExposure> NewRecord(const std::string& path, float ev, int width, int height)
{
    auto record = std::make_unique<SourceExposure>();
    record->path = path;
    record->ev = ev;
    record->factor = std::pow(2.0f, ev);
    record->width = width;
    record->height = height;
    return record;
}

std::unique_ptr<SourceExposure> LoadRadiance(const std::string& path, float ev, std::string& error)
{
    CHdrImage image;
    if (image.ReadRadiance(path) != 0) {
        error = "not a readable Radiance file";
        return nullptr;
    }
    auto record = NewRecord(path, ev, image.GetWidth(), image.GetHeight());
    record->is16Bit = true;
    const auto rgb = image.ToRgb48();
    record->pixels16.assign(rgb.get(), rgb.get() + image.GetPixelCount() * 3);
    return record;
}

// Camera RAW files decode at 16 bits; a ".hdr" that is no RAW file is read as Radiance.
std::unique_ptr<SourceExposure> LoadRawOrRadiance(const std::string& path, float ev, std::string& error)
{
    int width = 0, height = 0;
    const auto rgb = RawDecode16(path, width, height);
    if (!rgb) {
        if (BenchExtension(path) == "hdr")
            return LoadRadiance(path, ev, error);
        error = "not a readable camera RAW file";
        return nullptr;
    }
    auto record = NewRecord(path, ev, width, height);
    record->is16Bit = true;
    record->pixels16.assign(rgb.get(), rgb.get() + std::size_t(width) * std::size_t(height) * 3);
    return record;
}

std::unique_ptr<SourceExposure> LoadRaster(const std::string& path, float ev, std::string& error)
{
    CBitmapImage image;
    if (const int code = image.Load(path); code != 0 || !image.HasPixels()) {
        error = "cannot read the picture: " + BenchKitReason(code);
        return nullptr;
    }
    const CBitmapImage* rgb = &image;
    CBitmapImage expanded;
    if (image.GetBits() != 24) {
        if (image.ExpandTo24(expanded) != 0) {
            error = "cannot expand the picture to 24 bits";
            return nullptr;
        }
        rgb = &expanded;
    }
    auto record = NewRecord(path, ev, rgb->GetWidth(), rgb->GetHeight());
    const std::size_t bytes = std::size_t(rgb->GetWidth()) * std::size_t(rgb->GetHeight()) * 3;
    record->pixels8.assign(rgb->GetPixels(), rgb->GetPixels() + bytes);  // no zero-fill first
    return record;
}

}  // namespace

std::unique_ptr<SourceExposure> LoadBenchSource(const std::string& path, float ev, std::string& error)
{
    if (CBitmapImage::IsRawExtension(path))
        return LoadRawOrRadiance(path, ev, error);
    if (BenchExtension(path) == "hdri")
        return LoadRadiance(path, ev, error);
    return LoadRaster(path, ev, error);
}

SourceExposureList LoadBenchSources(const std::vector<std::string>& paths, const std::vector<float>& evs,
                                    std::string& error)
{
    const int count = int(paths.size());
    SourceExposureList list(paths.size());
    std::vector<std::string> errors(paths.size());
    // Decoding dominates a merge; each picture decodes on its own thread.
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < count; ++i)
        list[std::size_t(i)] = LoadBenchSource(paths[std::size_t(i)], evs[std::size_t(i)], errors[std::size_t(i)]);
    for (int i = 0; i < count; ++i) {
        if (!list[std::size_t(i)]) {
            error = paths[std::size_t(i)] + ": " + errors[std::size_t(i)];
            return SourceExposureList();
        }
    }
    return list;
}

double BenchSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
