/*
 * Loads source pictures into exposure records concurrently while the calling thread hands them out
 * in list order. LoadSourceExposures creates a ConcurrentLoad, whose detached workers pull indices
 * from one atomic counter and run LoadSourceExposure, which picks the RAW, Radiance or raster
 * loader by extension; every loader builds its record with NewRecord. The caller waits on each
 * index in turn and takes its record. Leaving early destroys the ConcurrentLoad, which raises the
 * shared cancel so workers start no new load, while the shared-owned state outlives it.
 */
#include "create/core/SourceLoader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <semaphore>
#include <thread>

#include "create/core/ExposureMetadata.h"
#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "image/RawDecode.h"
#include "platform/base/ProgressHost.h"
#include "platform/base/ReadCancel.h"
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
    // The exposure factor is 2 to the EV: -1 gives 0.5, 2 gives 4.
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
    // Three 16-bit values a pixel from the RGB conversion.
    record->pixels16.assign(rgb.get(), rgb.get() + image.GetPixelCount() * 3);
    return record;
}

// Camera RAW files decode at 16 bits; a ".hdr" that is no RAW file is read as Radiance.
std::unique_ptr<SourceExposure> LoadRawOrRadiance(const std::string& path, float ev, std::string& error)
{
    int width = 0, height = 0;
    RawSamples16 rgb;
    {
        // At most four decodes run at once; further workers block here until one ends.
        g_rawDecodes.acquire();
        rgb = RawDecode16(path, width, height);
        g_rawDecodes.release();
    }
    if (!rgb) {
        // A failed decode of an hdr file is retried as Radiance; any other failure is reported as
        // an unreadable RAW file.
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
        // The code may be 0 when the load reported success but left no pixels.
        error = KitFailureReason(code, path);
        return nullptr;
    }
    auto record = RecordFromPicture(image, path, ev);
    if (!record)
        error = "cannot expand the picture to 24 bits";
    return record;
}

// Worker threads take the next path in list order; the caller collects them in the same order.
// The loads share one cancel, raised when the caller stops waiting (Cancel, a failed picture):
// the workers are left to end on it, never waited for, and hold only state of their own.
class ConcurrentLoad {
public:
    ConcurrentLoad(const std::vector<std::string>& paths, const std::vector<float>& evs)
        : m_state(std::make_shared<State>(paths, evs))
    {
        // hardware_concurrency may report 0, so at least one core is assumed.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // Never more threads than pictures: 3 paths on 16 cores start 3 workers, 20 paths on 4
        // cores start 4, and no paths start none.
        const std::size_t threads = std::min<std::size_t>({paths.size(), cores, std::size_t(kMaxLoaderThreads)});
        // Each worker holds its own copy of the shared pointer, so State lives until the last
        // detached worker returns.
        for (std::size_t t = 0; t < threads; ++t)
            std::thread([state = m_state] { state->Work(); }).detach();
    }
    // Workers still loading finish their current picture and then stop at the cancel check.
    ~ConcurrentLoad() { m_state->cancel->Cancel(); }

    // Waits for source i, pumping the host's messages meanwhile; false when the user cancelled.
    bool WaitFor(std::size_t i, IProgressHost* progress)
    {
        State& state = *m_state;
        std::unique_lock lock(state.mutex);
        // done is tested after every wake, since the timed wait also returns on timeouts and on
        // notifications for other indices.
        while (!state.done[i]) {
            state.finished.wait_for(lock, std::chrono::milliseconds(30));
            if (progress && !state.done[i]) {
                // The mutex is released while messages are pumped so workers can store results
                // meanwhile; with a null progress the loop simply waits in 30 ms slices.
                lock.unlock();
                progress->PumpMessages();
                const bool cancelled = progress->CheckCancel();
                lock.lock();
                if (cancelled)
                    return false;
            }
        }
        return true;
    }
    std::unique_ptr<SourceExposure> Take(std::size_t i)
    {
        const std::lock_guard lock(m_state->mutex);
        // Moves the record out, leaving a null in its slot.
        return std::move(m_state->records[i]);
    }
    std::string Error(std::size_t i) const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->errors[i];
    }

private:
    struct State {
        State(const std::vector<std::string>& paths_, const std::vector<float>& evs_)
            : paths(paths_), evs(evs_), records(paths_.size()), errors(paths_.size()), done(paths_.size(), 0)
        {
        }
        void Work()
        {
            const CReadCancelScope scope(cancel);
            for (;;) {
                // Each increment of next hands out a distinct index, so no picture is loaded
                // twice.
                const std::size_t i = next++;
                if (i >= paths.size() || cancel->Cancelled())
                    return;
                std::string error;
                // The load runs without the mutex; only storing its result locks it.
                auto record = LoadSourceExposure(paths[i], evs[i], error);
                const std::lock_guard lock(mutex);
                records[i] = std::move(record);
                errors[i] = std::move(error);
                done[i] = 1;
                // All waiters are woken because the caller may be waiting for a different index
                // than this one.
                finished.notify_all();
            }
        }

        const std::vector<std::string> paths;
        const std::vector<float> evs;
        SourceExposureList records;
        std::vector<std::string> errors;
        std::vector<char> done;
        std::atomic<std::size_t> next{0};
        const std::shared_ptr<CReadCancel> cancel = std::make_shared<CReadCancel>();
        mutable std::mutex mutex;
        std::condition_variable finished;
    };

    std::shared_ptr<State> m_state;
};

}  // namespace

std::unique_ptr<SourceExposure> RecordFromPicture(const CBitmapImage& picture, const std::string& path, float ev)
{
    CBitmapImage expanded;
    // rgb points either at picture or at expanded, so expanded must live until the copy below.
    const CBitmapImage* rgb = picture.As24Bit(expanded);
    if (!rgb)
        return nullptr;
    auto record = NewRecord(path, ev, rgb->GetWidth(), rgb->GetHeight());
    // Width x height x 3 bytes: a 4 x 2 picture copies 24.
    const std::size_t bytes = std::size_t(rgb->GetWidth()) * std::size_t(rgb->GetHeight()) * 3;
    record->pixels8.assign(rgb->GetPixels(), rgb->GetPixels() + bytes);  // no zero-fill first
    return record;
}

std::unique_ptr<SourceExposure> LoadSourceExposure(const std::string& path, float ev, std::string& error)
{
    // Loads run on worker threads: running out of memory must fail this picture, not escape the
    // thread and end the program.
    try {
        // The RAW check comes first, so a path it accepts never reaches the hdri or raster tests.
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
    // Checked before any worker thread starts.
    if (evs.size() != paths.size()) {
        result.status = SourceLoadStatus::Failed;
        result.error = "one EV is needed for each picture";
        return result;
    }
    SourceExposureList loaded;
    ConcurrentLoad load(paths, evs);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (progress) {
            // Positions count from 1: three pictures report 1, 2 and 3.
            progress->SetPos(int(i) + 1);
            progress->SetStatus(paths[i]);
        }
        // Returning destroys load, which cancels the workers still running.
        if (!load.WaitFor(i, progress)) {
            result.status = SourceLoadStatus::Cancelled;
            return result;
        }
        auto record = load.Take(i);
        if (!record) {
            result.status = SourceLoadStatus::Failed;
            result.failedPath = paths[i];
            result.error = load.Error(i);
            return result;
        }
        loaded.push_back(std::move(record));
        // Cancel is also checked after each taken record, so a cancel during a quick load still
        // stops before the next picture.
        if (progress && progress->CheckCancel()) {
            result.status = SourceLoadStatus::Cancelled;
            return result;
        }
    }
    // sources receives the records only once every picture has loaded; cleared above, it stays
    // empty on every early return.
    sources = std::move(loaded);
    return result;
}
