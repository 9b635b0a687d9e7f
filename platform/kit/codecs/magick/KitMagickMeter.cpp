#include "platform/kit/codecs/magick/KitMagickMeter.h"

#include <magick/api.h>

#include <charconv>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/base/WorkMeter.h"

namespace {

constexpr char kNamePrefix[] = "picture-";

// The meters of the reads in progress, by the number in their picture's name.
struct Registry {
    std::shared_mutex mutex;
    std::unordered_map<std::uint64_t, KitMagickMeter*> meters;
    std::atomic<std::uint64_t> nextId{1};
};

// Never destroyed: a read still running as the program exits may report after static objects go.
Registry& Meters()
{
    static Registry* registry = new Registry;
    return *registry;
}

thread_local KitMagickMeter* t_meterOnThread = nullptr;

// The read a report names: its text starts "[picture-N]".
bool NamedRead(const char* text, std::uint64_t& id)
{
    constexpr std::size_t prefixLength = sizeof kNamePrefix - 1;
    if (!text || text[0] != '[' || std::strncmp(text + 1, kNamePrefix, prefixLength) != 0)
        return false;
    const char* digits = text + 1 + prefixLength;
    const char* end = digits + std::strlen(digits);
    const auto [past, error] = std::from_chars(digits, end, id);
    return error == std::errc() && past != digits && past != end && *past == ']';
}

// Called by the library as it works, on any of its threads; failing stops the work in hand.
MagickPassFail Monitor(const char* text, const magick_int64_t, const magick_uint64_t, ExceptionInfo*)
{
    return KitMagickMeter::ChargeReport(text) ? MagickPass : MagickFail;
}

}  // namespace

KitMagickMeter::KitMagickMeter(CWorkMeter& meter)
    : m_meter(meter), m_id(Meters().nextId.fetch_add(1)), m_name(kNamePrefix + std::to_string(m_id)),
      m_outerOnThread(t_meterOnThread)
{
    Registry& registry = Meters();
    {
        const std::unique_lock lock(registry.mutex);
        registry.meters[m_id] = this;
    }
    t_meterOnThread = this;
}

KitMagickMeter::~KitMagickMeter()
{
    t_meterOnThread = m_outerOnThread;
    Registry& registry = Meters();
    // Waits for reports charging this meter on other threads.
    const std::unique_lock lock(registry.mutex);
    registry.meters.erase(m_id);
}

void KitMagickMeter::ChargeRowsOf(std::uint64_t rowPixels)
{
    m_unitsPerReport.store(rowPixels > 0 ? rowPixels : 1, std::memory_order_relaxed);
}

bool KitMagickMeter::ChargeReport(const char* text)
{
    std::uint64_t id = 0;
    if (!NamedRead(text, id)) {
        KitMagickMeter* own = t_meterOnThread;
        return !own || own->m_meter.Charge(own->m_unitsPerReport.load(std::memory_order_relaxed));
    }
    Registry& registry = Meters();
    const std::shared_lock lock(registry.mutex);
    const auto found = registry.meters.find(id);
    if (found == registry.meters.end())
        return true;
    KitMagickMeter& read = *found->second;
    return read.m_meter.Charge(read.m_unitsPerReport.load(std::memory_order_relaxed));
}

void KitMagickMeter::InstallMonitor()
{
    SetMonitorHandler(Monitor);
}
