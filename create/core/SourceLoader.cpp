#include "create/core/SourceLoader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <semaphore>
#include <thread>

#include "create/core/ExposureMetadata.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "image/RawDecode.h"
#include "platform/base/ProgressHost.h"
#include "platform/kit/KitError.h"

namespace {

constexpr int kMaxLoaderThreads = 8;
// A RAW decode holds the whole sensor at 16 bits and more; four at once is plenty of memory.
std::counting_semaphore<4> g_rawDecodes(4);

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
    std::unique_ptr<std::uint16_t[]> rgb;
    {
        g_rawDecodes.acquire();
        rgb = RawDecode16(path, width, height);
        g_rawDecodes.release();
    }
    if (!rgb) {
        if (LowerExtension(path) == "hdr")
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
        error = KitFailureReason(code, path);
        return nullptr;
    }
    auto record = RecordFromPicture(image, path, ev);
    if (!record)
        error = "cannot expand the picture to 24 bits";
    return record;
}

// Worker threads take the next path in list order; the caller collects them in the same order.
class ConcurrentLoad {
public:
    ConcurrentLoad(const std::vector<std::string>& paths, const std::vector<float>& evs)
        : m_paths(paths), m_evs(evs), m_records(paths.size()), m_errors(paths.size()), m_done(paths.size(), 0)
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t threads = std::min<std::size_t>({paths.size(), cores, std::size_t(kMaxLoaderThreads)});
        for (std::size_t t = 0; t < threads; ++t)
            m_workers.emplace_back([this]() { Work(); });
    }
    ~ConcurrentLoad()
    {
        m_stop = true;
        for (std::thread& worker : m_workers)
            worker.join();
    }

    // Waits for source i, pumping the host's messages meanwhile.
    void WaitFor(std::size_t i, IProgressHost* progress)
    {
        std::unique_lock lock(m_mutex);
        while (!m_done[i]) {
            m_finished.wait_for(lock, std::chrono::milliseconds(30));
            if (progress && !m_done[i]) {
                lock.unlock();
                progress->PumpMessages();
                lock.lock();
            }
        }
    }
    std::unique_ptr<SourceExposure> Take(std::size_t i) { return std::move(m_records[i]); }
    const std::string& Error(std::size_t i) const { return m_errors[i]; }

private:
    void Work()
    {
        for (;;) {
            const std::size_t i = m_next++;
            if (i >= m_paths.size() || m_stop)
                return;
            std::string error;
            auto record = LoadSourceExposure(m_paths[i], m_evs[i], error);
            std::lock_guard lock(m_mutex);
            m_records[i] = std::move(record);
            m_errors[i] = std::move(error);
            m_done[i] = 1;
            m_finished.notify_all();
        }
    }

    const std::vector<std::string>& m_paths;
    const std::vector<float>& m_evs;
    SourceExposureList m_records;
    std::vector<std::string> m_errors;
    std::vector<char> m_done;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::vector<std::thread> m_workers;
};

}  // namespace

std::unique_ptr<SourceExposure> RecordFromPicture(const CBitmapImage& picture, const std::string& path, float ev)
{
    CBitmapImage expanded;
    const CBitmapImage* rgb = picture.As24Bit(expanded);
    if (!rgb)
        return nullptr;
    auto record = NewRecord(path, ev, rgb->GetWidth(), rgb->GetHeight());
    const std::size_t bytes = std::size_t(rgb->GetWidth()) * std::size_t(rgb->GetHeight()) * 3;
    record->pixels8.assign(rgb->GetPixels(), rgb->GetPixels() + bytes);  // no zero-fill first
    return record;
}

std::unique_ptr<SourceExposure> LoadSourceExposure(const std::string& path, float ev, std::string& error)
{
    // Loads run on worker threads: running out of memory must fail this picture, not escape the
    // thread and end the program.
    try {
        if (CBitmapImage::IsRawExtension(path))
            return LoadRawOrRadiance(path, ev, error);
        if (LowerExtension(path) == "hdri")
            return LoadRadiance(path, ev, error);
        return LoadRaster(path, ev, error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
        return nullptr;
    }
}

SourceLoadResult LoadSourceExposures(const std::vector<std::string>& paths, const std::vector<float>& evs,
                                     IProgressHost* progress, SourceExposureList& sources)
{
    sources.clear();
    SourceLoadResult result;
    if (evs.size() != paths.size()) {
        result.status = SourceLoadStatus::Failed;
        result.error = "one EV is needed for each picture";
        return result;
    }
    SourceExposureList loaded;
    ConcurrentLoad load(paths, evs);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (progress) {
            progress->SetPos(int(i) + 1);
            progress->SetStatus(paths[i]);
        }
        load.WaitFor(i, progress);
        auto record = load.Take(i);
        if (!record) {
            result.status = SourceLoadStatus::Failed;
            result.failedPath = paths[i];
            result.error = load.Error(i);
            return result;
        }
        loaded.push_back(std::move(record));
        if (progress && progress->CheckCancel()) {
            result.status = SourceLoadStatus::Cancelled;
            return result;
        }
    }
    sources = std::move(loaded);
    return result;
}
