#include "platform/kit/codecs/magick/KitMagickMeter.h"

#include "platform/kit/codecs/magick/MagickLibrary.h"

#include <algorithm>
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

// The part of `pixels` that `done` steps out of `span` cover, without overflow.
std::uint64_t ShareOf(std::uint64_t pixels, std::uint64_t done, std::uint64_t span)
{
    if (span <= 1)
        return done > 0 ? pixels : 0;
    return std::uint64_t((unsigned __int128)pixels * std::min(done, span) / span);
}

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
MagickPassFail Monitor(const char* text, const magick_int64_t done, const magick_uint64_t span, ExceptionInfo*)
{
    return KitMagickMeter::ChargeReport(text, done > 0 ? std::uint64_t(done) : 0, span) ? MagickPass : MagickFail;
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

void KitMagickMeter::ChargePassesOf(std::uint64_t pixels)
{
    const std::lock_guard lock(m_passMutex);
    m_pixels = std::max<std::uint64_t>(pixels, 1);
}

bool KitMagickMeter::ChargeReport(const char* text, std::uint64_t done, std::uint64_t span)
{
    std::uint64_t id = 0;
    if (!NamedRead(text, id)) {
        KitMagickMeter* own = t_meterOnThread;
        return !own || own->Charge(text, done, span);
    }
    Registry& registry = Meters();
    const std::shared_lock lock(registry.mutex);
    const auto found = registry.meters.find(id);
    return found == registry.meters.end() || found->second->Charge(text, done, span);
}

// A report of another text or span, or one back at the start, begins a new pass. Reports of
// one pass from several threads may arrive out of order: only progress beyond the furthest
// reported is charged, so the whole pass costs the picture's pixels once.
bool KitMagickMeter::Charge(const char* text, std::uint64_t done, std::uint64_t span)
{
    std::uint64_t units = 0;
    {
        const std::lock_guard lock(m_passMutex);
        const char* passText = text ? text : "";
        if (span != m_passSpan || done == 0 || m_passText != passText) {
            m_passText = passText;
            m_passSpan = span;
            m_passDone = 0;
        }
        const std::uint64_t reached = std::min(done + 1, std::max<std::uint64_t>(span, 1));
        if (reached > m_passDone) {
            units = ShareOf(m_pixels, reached, span) - ShareOf(m_pixels, m_passDone, span);
            m_passDone = reached;
        }
    }
    return m_meter.Charge(units);
}

void KitMagickMeter::InstallMonitor()
{
    Magick()->SetMonitorHandler(Monitor);
}
