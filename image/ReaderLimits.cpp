#include "image/ReaderLimits.h"

#include "image/BitmapImage.h"
#include "image/HdrImage.h"
#include "image/RawDecode.h"
#include "image/ReaderRequest.h"
#include "image/ThumbnailLoader.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SizeLimits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Pictures whose size no header tells (metafiles, Photo CD) are sized as this many pixels.
constexpr std::uint64_t kUnknownPixels = std::uint64_t(1) << 26;
constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
// Beyond what the process has mapped when it starts: the library's tables, thread stacks and
// allocator arenas, headers and metadata of any ordinary file.
constexpr std::uint64_t kFixedAddress = 384 * kMiB;
// A read of a small picture may cost 2 s of processor time in all; the program that asked and
// the reader's own start take their share of that.
constexpr double kFixedCpuSeconds = 1.5;

struct Cost {
    double libraryBytesPerPixel;  // beyond 1.5 times the 24-bit picture
    double cpuNanosecondsPerPixel;
};
// Rasters: a progressive JPEG's coefficients, a 16-bit PNG's rows, the decoded block and the
// shared copy handed back. RAW: LibRaw's raw and four-channel images, the 16-bit result and its
// shared copy; its demosaicing costs several times a raster's decode.
constexpr Cost kRasterCost{12.0, 150.0};
constexpr Cost kRawCost{40.0, 300.0};

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::uint64_t PixelsOf(int width, int height)
{
    const auto pixels = CheckedPixelCount(width, height);
    return pixels && *pixels > 0 ? std::uint64_t(*pixels) : kUnknownPixels;
}

std::uint64_t RasterPixels(const std::string& path, int type)
{
    if (type == IMAGE_AUTO)
        type = DetectFileType(path);
    int width = 0, height = 0;
    KitResolution resolution;
    if (type == IMAGE_AUTO || !ProbePictureSize(path, type, width, height, &resolution))
        return kUnknownPixels;
    const std::uint64_t header = PixelsOf(width, height);
    DeliveredPictureSize(type, resolution, width, height);
    return std::max(header, PixelsOf(width, height));
}

std::uint64_t RadiancePixels(const std::string& path)
{
    std::FILE* file = OpenRegularFile(path);
    if (!file)
        return kUnknownPixels;
    RadianceHeader header;
    const bool read = CHdrImage::ReadRadianceHeader(header, file) == 0;
    std::fclose(file);
    return read ? PixelsOf(header.width, header.height) : kUnknownPixels;
}

std::uint64_t RawPixels(const std::string& path)
{
    int width = 0, height = 0;
    return RawPictureSize(path, width, height) ? PixelsOf(width, height) : kUnknownPixels;
}

// The pixels of the picture the request reads and what its format costs.
std::uint64_t PicturePixels(const ReadRequest& request, Cost& cost)
{
    cost = kRasterCost;
    switch (request.kind) {
    case ReadKind::kRaw16:
    case ReadKind::kRaw8:
    case ReadKind::kRawInfo:
    case ReadKind::kRawThumbnailJpeg:
        cost = kRawCost;
        return RawPixels(request.name);
    case ReadKind::kThumbnail: {
        const std::string lower = LowerCase(request.name);
        if (EndsWith(lower, ".hdr") || EndsWith(lower, ".hdri"))
            return RadiancePixels(request.name);
        if (EndsWith(lower, ".krv"))
            return RasterPixels(request.opened, IMAGE_PNG);
        if (const int type = FileTypeFromExtension(request.name); type != IMAGE_AUTO)
            return RasterPixels(request.name, type);
        cost = kRawCost;
        return RawPixels(request.name);
    }
    default:
        return RasterPixels(request.name, request.type);
    }
}

std::uint64_t MappedBytesNow()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

bool AddressSpaceIsOurs()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}
// Ends the reader by the signal itself, so that the one who waits for it reads "over its
// processor time". Set before any library starts, it also keeps a library's own handler out
// (GraphicsMagick would exit with a code of its own, an ending that says nothing).
void EndOverCpu(int)
{
    ::signal(SIGXCPU, SIG_DFL);
    ::raise(SIGXCPU);
}

void EndBySignalOverCpu()
{
    struct sigaction action{};
    action.sa_handler = EndOverCpu;
    action.sa_flags = SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXCPU, &action, nullptr);
}

// The kernel counts its limit in whole seconds: the same signal, sent by a timer on the
// process's processor clock (all its threads, from its start, as the limit counts), comes sooner.
void SignalOverCpuAt(std::uint32_t milliseconds)
{
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    timer_t timer{};
    if (::timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) != 0)
        return;  // the whole seconds still hold
    itimerspec at{};
    at.it_value.tv_sec = time_t(milliseconds / 1000);
    at.it_value.tv_nsec = long(milliseconds % 1000) * 1000000L;
    ::timer_settime(timer, TIMER_ABSTIME, &at, nullptr);
}
}  // namespace

ReaderLimits SizeReaderLimits(const ReadRequest& request)
{
    Cost cost;
    const double pixels = double(PicturePixels(request, cost));
    ReaderLimits limits;
    const double cpuSeconds = kFixedCpuSeconds + pixels * cost.cpuNanosecondsPerPixel * 1e-9;
    limits.cpuMilliseconds = std::uint32_t(cpuSeconds * 1000.0);
    limits.cpuSeconds = std::uint32_t(std::ceil(cpuSeconds));
    if (AddressSpaceIsOurs())
        limits.addressBytes =
            MappedBytesNow() + kFixedAddress + std::uint64_t(pixels * (1.5 * 3.0 + cost.libraryBytesPerPixel));
    return limits;
}

void ApplyReaderLimits(const ReaderLimits& limits)
{
    EndBySignalOverCpu();
    // A reader stopped by a limit leaves no core file behind, whatever the file asked of it.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (limits.cpuSeconds > 0) {
        // Over the soft limit the kernel sends SIGXCPU, which ends the reader; the hard one is a backstop.
        const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
    }
    if (limits.cpuMilliseconds > 0)
        SignalOverCpuAt(limits.cpuMilliseconds);
    if (limits.addressBytes > 0) {
        const rlimit space{rlim_t(limits.addressBytes), rlim_t(limits.addressBytes)};
        ::setrlimit(RLIMIT_AS, &space);
    }
}
