#include "platform/kit/codecs/magick/KitMagickMeter.h"

#include <magick/api.h>

#include <atomic>

#include "platform/base/WorkMeter.h"

namespace {

std::atomic<CWorkMeter*> g_meter{nullptr};
std::atomic<std::uint64_t> g_unitsPerReport{0};

std::mutex& MeterMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Called by the library as it works, on any of its threads; failing stops the work in hand.
MagickPassFail Monitor(const char*, const magick_int64_t, const magick_uint64_t, ExceptionInfo*)
{
    CWorkMeter* meter = g_meter.load(std::memory_order_acquire);
    if (!meter)
        return MagickPass;
    return meter->Charge(g_unitsPerReport.load(std::memory_order_relaxed)) ? MagickPass : MagickFail;
}

}  // namespace

KitMagickMeter::KitMagickMeter(CWorkMeter& meter, std::uint64_t rowPixels) : m_lock(MeterMutex())
{
    g_unitsPerReport.store(rowPixels > 0 ? rowPixels : 1, std::memory_order_relaxed);
    g_meter.store(&meter, std::memory_order_release);
}

KitMagickMeter::~KitMagickMeter()
{
    g_meter.store(nullptr, std::memory_order_release);
}

void KitMagickMeter::InstallMonitor()
{
    SetMonitorHandler(Monitor);
}
