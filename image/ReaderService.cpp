/*
 * Runs in the reader process: ServeRead receives one request and the opened file's descriptor on
 * the reader socket, applies limits sized from the file or given by the request, and Run
 * dispatches on the request's kind to the decoder. Results gather in a Result, whose owning
 * buffers must outlive the reply because the blobs only point into them. After the reply is sent,
 * offer.Serve hands the pixels over; an exception turns into an error code and discards what was
 * gathered.
 */
#include "image/ReaderService.h"

#include "image/BitmapImage.h"
#include "image/PixelOffer.h"
#include "image/RawDecode.h"
#include "image/ReaderDoor.h"
#include "image/ReaderLimits.h"
#include "image/ReaderMessage.h"
#include "image/ThumbnailLoader.h"
#include "platform/base/FileFailure.h"
#include "platform/base/GrantedFile.h"
#include "platform/base/ReaderProcess.h"
#include "platform/kit/KitError.h"

#include <csignal>
#include <cstring>
#include <malloc.h>
#include <new>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
using Blobs = std::vector<std::pair<std::uint8_t*, std::size_t>>;

// blobs hold raw pointers into rgb8, rgb16 or bytes, so the whole Result has to live until
// offer.Serve returns.
struct Result {
    ReadReply reply;
    Blobs blobs;
    PixelBuffer rgb8;
    RawSamples16 rgb16;
    std::vector<std::uint8_t> bytes;
};

// The picture comes back whatever Load returned; Run keeps it only on KIT_OK.
std::unique_ptr<CBitmapImage> ReadPicture(const ReadRequest& request, int& code)
{
    auto picture = std::make_unique<CBitmapImage>();
    picture->SetDecodeSize(request.decodeWidth, request.decodeHeight);
    code = picture->Load(request.name, request.type, request.page);
    return picture;
}

// values[0] holds the loader's outcome, values[1] and values[2] the loaded size, values[3] to
// values[5] the resolution; a second picture, possibly without pixels, follows only when
// keepDecoded asks for it.
void ReadThumbnail(const ReadRequest& request, Result& result)
{
    CThumbnailLoader loader;
    DecodedThumbnail keep;
    if (request.keepDecoded)
        loader.KeepDecoded(&keep);
    auto out = std::make_unique<CBitmapImage>();
    const auto outcome = loader.Load(request.name, request.clientWidth, request.clientHeight, *out);
    auto& values = result.reply.values;
    values[0] = outcome;
    const BitmapSize size = loader.GetLoadedSize();
    const KitResolution resolution = loader.GetLoadedResolution();
    values[1] = size.width, values[2] = size.height;
    values[3] = resolution.x, values[4] = resolution.y, values[5] = resolution.unit;
    result.reply.pictures.push_back(std::move(out));
    if (request.keepDecoded) {
        auto kept = std::make_unique<CBitmapImage>();
        if (keep.picture.HasPixels())
            kept->AdoptLoaded(keep.picture);
        result.reply.pictures.push_back(std::move(kept));
    }
}

// volatile keeps the loop from being optimized away, so it spends processor time until the limit's
// SIGXCPU ends the process.
[[noreturn]] void BurnCpu()
{
    volatile std::uint64_t spin = 0;
    for (;;)
        spin = spin + 1;
}

// Each 64 MiB chunk is written in full so its pages are really used and never freed; under an
// address limit new eventually fails and this returns KIT_ERR_MEMORY.
int BurnMemory()
{
    constexpr std::size_t kChunk = std::size_t(64) << 20;
    for (;;) {
        auto* chunk = new (std::nothrow) std::uint8_t[kChunk];
        if (!chunk)
            return KIT_ERR_MEMORY;
        std::memset(chunk, 1, kChunk);
    }
}

void Run(const ReadRequest& request, Result& result)
{
    ReadReply& reply = result.reply;
    int width = 0, height = 0;
    switch (request.kind) {
    case ReadKind::kPicture: {
        auto picture = ReadPicture(request, reply.code);
        if (reply.code == KIT_OK)
            reply.pictures.push_back(std::move(picture));
        break;
    }
    case ReadKind::kExif: {
        CBitmapImage exif;
        reply.values[0] = exif.LoadExif(request.name);
        reply.texts[0] = exif.GetExposureBiasText();
        reply.real = exif.GetExposureBias();
        break;
    }
    case ReadKind::kRaw16:
        // 16-bit RGB takes 6 bytes a pixel: a 4000 by 3000 picture gives 72,000,000 bytes.
        if ((result.rgb16 = RawDecode16(request.name, width, height)))
            result.blobs.emplace_back(reinterpret_cast<std::uint8_t*>(result.rgb16.get()), std::size_t(width) * height * 6);
        reply.values[0] = width, reply.values[1] = height;
        break;
    case ReadKind::kRaw8:
        if ((result.rgb8 = RawDecode8(request.name, width, height)))
            result.blobs.emplace_back(result.rgb8.get(), std::size_t(width) * height * 3);
        reply.values[0] = width, reply.values[1] = height;
        break;
    case ReadKind::kRawInfo: {
        char make[64] = {}, model[64] = {};
        bool found = false;
        reply.real = RawReadInfo(request.name, make, model, &found);
        reply.values[0] = found;
        reply.texts[0] = make, reply.texts[1] = model;
        break;
    }
    case ReadKind::kRawThumbnailJpeg:
        result.bytes = RawThumbnailJpeg(request.name);
        // The blob is added even when no JPEG came back; its size is then 0 and the program side
        // stores it as a null buffer.
        result.blobs.emplace_back(result.bytes.data(), result.bytes.size());
        break;
    case ReadKind::kThumbnail:
        ReadThumbnail(request, result);
        break;
    case ReadKind::kBurnCpu:
        BurnCpu();
    case ReadKind::kBurnMemory:
        reply.code = BurnMemory();
        break;
    // A kind number no case matches, as Read lets through, ends here.
    default:
        reply.code = KIT_ERR_BAD_PARAM;
        break;
    }
}
}  // namespace

// Returns 1 when setup, the request or the send fails, 0 once the offer has been served.
int ServeRead(int parentPid)
{
    // Dies with the program; a program gone before this line leaves the reader to end here.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Checked after the prctl: a program that ended before it shows here as a different parent,
    // and the reader stops instead of running on unwatched.
    if (::getppid() != parentPid)
        return 1;
    // A reader stopped at its limit or fallen over on a file leaves no core file behind (in the
    // folder the program was started from), whatever the user's setting.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Descriptors above the socket are closed, so the decoders see none the reader inherited
    // beyond it.
    const int socket = CReaderProcess::kReaderSocket;
    ::close_range(unsigned(socket) + 1, ~0U, 0);
    // One allocator arena a thread would reserve address space the limits must not pay for.
    ::mallopt(M_ARENA_MAX, 2);
    // Lives through the whole function, so every read Run starts decodes in this process.
    const CDecodeHereScope decodeHere;

    std::vector<std::uint8_t> bytes;
    std::vector<int> fds;
    ReadRequest request;
    CReaderMessage asked;
    // Exactly one descriptor must come with the request: the file named by request.opened.
    if (!CReaderProcess::ReceiveOn(socket, bytes, fds) || fds.size() != 1 ||
        !request.Read(asked = CReaderMessage(std::move(bytes))))
        return 1;
    GrantFile(request.opened, fds[0]);

    Result result;
    ReaderLimits limits;
    bool limited = false;
    // A picture's rows go to the program as they are decoded; other reads' buffers are made
    // and then changed, or are small.
    CPixelOffer offer(socket);
    const KitFinalRowsListening early(request.kind == ReadKind::kPicture ? &offer : nullptr);
    try {
        // Limits set in the request replace the sized ones; with both zero they are sized from the
        // file's header. Sizing happens inside the try, so a throw while sizing is answered like
        // one while decoding.
        limits = request.cpuSeconds > 0 || request.addressBytes > 0
                     ? ReaderLimits{request.cpuSeconds, request.addressBytes}
                     : SizeReaderLimits(request);
        ApplyReaderLimits(limits);
        // Set only once the limits are in force, so memory that ran out before that is not
        // reported as too costly.
        limited = true;
        Run(request, result);
    } catch (const std::bad_alloc&) {
        // Throws away partial pictures and buffers, so the reply carries the error code alone.
        result = Result();
        result.reply.code = KIT_ERR_MEMORY;
    } catch (...) {
        result = Result();
        result.reply.code = KIT_ERR_CORRUPT;
    }
    ReadReply& reply = result.reply;
    // Memory runs out here only at the limit the file's own size set.
    if (reply.code == KIT_ERR_MEMORY && limited && limits.addressBytes > 0)
        reply.code = KIT_ERR_TOO_COSTLY;
    // The file failure is sent only with an error; a successful reply keeps the default.
    if (reply.code != KIT_OK)
        reply.failure = LastFileFailure();

    CReaderMessage answer;
    // The reply only describes the pixels; they stay in result until Serve hands them over.
    WriteReply(reply, result.blobs, answer, offer);
    if (!CReaderProcess::SendOn(socket, answer.Bytes(), {}))
        return 1;
    // Runs only after the program has the reply, which tells it what to take.
    offer.Serve();
    return 0;
}
