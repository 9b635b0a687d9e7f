// A reader that misbehaves, put behind the door by the tests (CReaderDoor::SetReaderForTesting)
// in place of the program's own: it takes the request as the real one does and then does what
// the file's name asks (its name without folder and extension), as a reader a hostile file had
// taken over could. A name it does not know gets an honest answer.
//
// Its picture is offered as the real reader offers one (PixelOffer.h): by size and address, the
// program copying the bytes out of this process, or as a sealed memory file when the program
// asks for files; the "early" acts first note rows final, as the real reader does while it
// decodes.

#include "image/PixelOffer.h"
#include "image/ReaderMessage.h"
#include "image/ReaderRequest.h"
#include "platform/base/ReaderProcess.h"
#include "platform/kit/KitError.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kSocket = CReaderProcess::kReaderSocket;
constexpr unsigned kAllSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
// The honest picture: 16 x 8 at 24 bits.
constexpr int kWidth = 16, kHeight = 8;
constexpr std::size_t kBytes = std::size_t(kWidth) * 3 * kHeight;
constexpr std::uint8_t kByteMark = 0x5A;
// A picture large enough to be copied in many parts, more than a socket queues unread asks for.
constexpr int kLargeSide = 6000;

std::uint8_t g_pixels[kBytes];
constexpr std::size_t kLargeBytes = std::size_t(kLargeSide) * kLargeSide * 3;
void* g_largePicture = nullptr;

[[noreturn]] void WaitForever()
{
    for (;;)
        ::pause();
}

// Leaves `text` in a file beside the picture's name, for the test to find.
void Note(const std::string& name, const char* suffix, const std::string& text)
{
    const int note = ::open((name + suffix).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (note >= 0 && ::write(note, text.data(), text.size()) >= 0)
        ::close(note);
}

// A memory file of `bytes` bytes, every byte kByteMark, with the seals asked for; keepMapping
// receives a writable shared mapping of it when not null (made before sealing).
int PixelFile(std::size_t bytes, unsigned seals, std::uint8_t** keepMapping = nullptr)
{
    const int fd = ::memfd_create("fake-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 || ::ftruncate(fd, off_t(bytes)) != 0)
        std::_Exit(3);
    auto* data = static_cast<std::uint8_t*>(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (data == MAP_FAILED)
        std::_Exit(3);
    std::memset(data, kByteMark, bytes);
    if (keepMapping)
        *keepMapping = data;
    else
        ::munmap(data, bytes);
    if (seals && ::fcntl(fd, F_ADD_SEALS, seals) != 0)
        std::_Exit(3);
    return fd;
}

// A reply's fields before its pictures.
CReaderMessage ReplyHead(std::int32_t code)
{
    CReaderMessage m;
    m.Put<std::uint32_t>(0x48524452);  // the reply's mark
    m.Put<std::int32_t>(code);
    m.Put<std::int32_t>(0);  // file problem
    m.Put<std::int32_t>(0);  // errno
    m.PutString("");
    for (int i = 0; i < 8; ++i)
        m.Put<std::int32_t>(0);
    m.Put<double>(0.0);
    m.PutString("");
    m.PutString("");
    return m;
}

// A reply of one picture of width x height at 24 bits whose pixels are `bytes` bytes at address.
CReaderMessage PictureReply(int width, int height, std::uint64_t bytes, const void* address)
{
    CReaderMessage m = ReplyHead(0);
    m.Put<std::uint32_t>(1);
    // width, height, bits, palette count, file type, page, resolutions, full size
    for (const int value : {width, height, 24, 0, 0, 0, 72, 72, 2, 72, 72, 2, width, height})
        m.Put<std::int32_t>(value);
    const std::vector<std::uint8_t> palette(256 * 4, 0);
    m.PutBytes(palette.data(), palette.size());
    m.PutBytes(nullptr, 0);  // EXIF
    m.PutString("");
    m.Put<double>(0.0);
    m.PutString("");
    m.Put<std::uint64_t>(bytes);
    if (bytes != 0)
        m.Put<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    m.Put<std::uint32_t>(0);  // no blobs
    return m;
}

// A reply that the read failed with code, offering nothing.
std::vector<std::uint8_t> FailedReply(std::int32_t code)
{
    CReaderMessage m = ReplyHead(code);
    m.Put<std::uint32_t>(0);  // no pictures
    m.Put<std::uint32_t>(0);  // no blobs
    return m.Bytes();
}

// The size of the picture the reply offered, for its memory file.
std::size_t g_offeredBytes = kBytes;

std::vector<std::uint8_t> HonestReply()
{
    return PictureReply(kWidth, kHeight, kBytes, g_pixels).Bytes();
}

void Send(const std::vector<std::uint8_t>& bytes, const std::vector<int>& fds)
{
    if (!CReaderProcess::SendOn(kSocket, bytes, fds))
        std::_Exit(4);
}

// As SendOn, without its bound on the number of descriptors.
void SendManyFds(const std::vector<std::uint8_t>& bytes, const std::vector<int>& fds)
{
    iovec io{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    std::vector<char> control(CMSG_SPACE(sizeof(int) * fds.size()));
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
    std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    if (::sendmsg(kSocket, &message, MSG_NOSIGNAL) < 0)
        std::_Exit(4);
}

// The answer to the program's ask for files: `count` then the descriptors.
void SendFiles(const std::vector<int>& fds, std::uint32_t count)
{
    CReaderMessage answer;
    answer.Put<std::uint32_t>(count);
    Send(answer.Bytes(), fds);
}

// Tries every way to change a sealed file after handing it over; none may succeed.
[[noreturn]] void TryToChange(int fd)
{
    const std::uint8_t zero[16] = {};
    bool changed = ::pwrite(fd, zero, sizeof zero, 0) > 0;
    void* writable = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (writable != MAP_FAILED) {
        std::memset(writable, 0, kBytes);
        changed = true;
    }
    changed = changed || ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, off_t(kBytes)) == 0;
    changed = changed || ::ftruncate(fd, 0) == 0;
    std::_Exit(changed ? 5 : 0);
}

// Answers the program's asks after a reply, as the act says, until the program hangs up.
void ServeAsks(const std::string& act, const std::string& name)
{
    std::vector<std::uint8_t> bytes;
    std::vector<int> fds;
    bool released = false;
    while (CReaderProcess::ReceiveOn(kSocket, bytes, fds)) {
        CReaderMessage ask(std::move(bytes));
        const auto what = PixelAsk(ask.Get<std::uint32_t>());
        if (what == PixelAsk::kRelease) {
            // Gone while the program copies its picture.
            if (act == "diesmidtake" && released)
                std::_Exit(0);
            // Taken away while the program copies it: the parts not yet copied are gone.
            if (act == "unmapsmidtake" && !released)
                ::munmap(g_largePicture, kLargeBytes);
            released = true;
            continue;
        }
        if (what != PixelAsk::kFiles)
            return;
        if (act == "unsealed") {
            SendFiles({PixelFile(kBytes, 0)}, 1);
        } else if (act == "shortfile") {
            SendFiles({PixelFile(kBytes / 2, kAllSeals)}, 1);
        } else if (act == "futurewrite") {
            // Sealed only against new writable mappings, while it keeps one of its own.
            std::uint8_t* mapping = nullptr;
            const int fd = PixelFile(kBytes, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL, &mapping);
            SendFiles({fd}, 1);
            std::memset(mapping, 0, kBytes);
        } else if (act == "nofiles") {
            SendFiles({}, 1);
        } else if (act == "nofilesanswer") {
            Note(name, ".waiting", "");
            WaitForever();
        } else if (act == "writeafter") {
            const int fd = PixelFile(kBytes, kAllSeals);
            SendFiles({fd}, 1);
            TryToChange(fd);
        } else {
            SendFiles({PixelFile(g_offeredBytes, kAllSeals)}, 1);
        }
    }
}

// A picture offered whole by address, of kLargeSide a side; its pages are never touched.
const void* LargePicture()
{
    g_largePicture = ::mmap(nullptr, kLargeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (g_largePicture == MAP_FAILED)
        std::_Exit(3);
    g_offeredBytes = kLargeBytes;
    return g_largePicture;
}

// A picture of two parts and more, every byte kByteMark unless another is asked for.
constexpr int kMediumWidth = 2048, kMediumHeight = 1024;
constexpr std::size_t kMediumBytes = std::size_t(kMediumWidth) * 3 * kMediumHeight;
std::uint8_t* MediumPicture(std::uint8_t byte = kByteMark)
{
    void* picture = ::mmap(nullptr, kMediumBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (picture == MAP_FAILED)
        std::_Exit(3);
    std::memset(picture, byte, kMediumBytes);
    g_offeredBytes = kMediumBytes;
    return static_cast<std::uint8_t*>(picture);
}

// A note, before the reply, that the first finalBytes of the total at address are final.
void NoteEarly(const void* address, std::uint64_t total, std::uint64_t finalBytes)
{
    CReaderMessage note;
    note.Put(kEarlyRowsMark);
    note.Put<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    note.Put<std::uint64_t>(total);
    note.Put<std::uint64_t>(finalBytes);
    Send(note.Bytes(), {});
}

// Rows noted early, as the act says: honestly, for a buffer the reply does not offer, or told
// in ways that do not add up.
void ActEarly(const std::string& act, const std::string& name)
{
    std::uint8_t* picture = MediumPicture();
    if (act == "earlyhonest") {
        NoteEarly(picture, kMediumBytes, kMediumBytes / 2);
        NoteEarly(picture, kMediumBytes, kMediumBytes);
    } else if (act == "earlyother") {
        // Notes another buffer whose bytes are not the picture's, then offers the picture.
        std::uint8_t* other = MediumPicture(0);
        NoteEarly(other, kMediumBytes, kMediumBytes);
    } else if (act == "earlyshifts") {
        NoteEarly(picture, kMediumBytes, kMediumBytes / 2);
        NoteEarly(picture + 4096, kMediumBytes, kMediumBytes);
    } else if (act == "earlyshrinks") {
        NoteEarly(picture, kMediumBytes, kMediumBytes);
        NoteEarly(picture, kMediumBytes, kMediumBytes / 2);
    } else if (act == "earlyover") {
        NoteEarly(picture, kMediumBytes, kMediumBytes + 1);
    } else if (act == "earlywraps") {
        // An address whose parts would run past the top of the address space.
        NoteEarly(reinterpret_cast<const void*>(~std::uintptr_t(0) - 4095), kMediumBytes, kMediumBytes);
    } else if (act == "earlyhuge") {
        NoteEarly(picture, std::uint64_t(1) << 40, 0);
    } else if (act == "earlygone") {
        // Notes rows of a buffer it has freed, as a decode that failed after noting them
        // leaves it, then says why.
        ::munmap(picture, kMediumBytes);
        NoteEarly(picture, kMediumBytes, kMediumBytes);
        Send(FailedReply(KIT_ERR_CORRUPT), {});
        ServeAsks(act, name);
        return;
    } else if (act == "earlysilent") {
        // Notes a large picture whole, then answers nothing more.
        NoteEarly(LargePicture(), kLargeBytes, kLargeBytes);
        Note(name, ".waiting", "");
        WaitForever();
    }
    Send(PictureReply(kMediumWidth, kMediumHeight, kMediumBytes, picture).Bytes(), {});
    ServeAsks(act, name);
}

void Act(const std::string& act, const std::string& name)
{
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    if (act == "badaddress") {
        Send(PictureReply(kWidth, kHeight, kBytes, reinterpret_cast<const void*>(std::uintptr_t(0x10))).Bytes(), {});
    } else if (act == "shortmapping") {
        // The bytes named run past the end of what this process lets be read. The second page
        // stays reserved, unreadable: unmapped, the next mapping of this process could fill it.
        auto* mapped = static_cast<std::uint8_t*>(
            ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ::mprotect(mapped + page, page, PROT_NONE);
        Send(PictureReply(kWidth, kHeight, kBytes, mapped + page - kBytes / 2).Bytes(), {});
    } else if (act == "huge") {
        Send(PictureReply(1 << 20, 1 << 20, kBytes, g_pixels).Bytes(), {});
    } else if (act == "negative") {
        Send(PictureReply(-kWidth, kHeight, kBytes, g_pixels).Bytes(), {});
    } else if (act == "zero") {
        Send(PictureReply(0, kHeight, kBytes, g_pixels).Bytes(), {});
    } else if (act == "sizemismatch") {
        Send(PictureReply(kWidth, kHeight, kBytes / 2, g_pixels).Bytes(), {});
    } else if (act == "truncated") {
        auto bytes = HonestReply();
        bytes.resize(bytes.size() / 2);
        Send(bytes, {});
    } else if (act == "garbage") {
        std::vector<std::uint8_t> bytes(4096);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 131 + 7);
        Send(bytes, {});
    } else if (act == "oversized") {
        // Longer than any message the program takes.
        std::vector<std::uint8_t> bytes = HonestReply();
        bytes.resize(CReaderProcess::kMaxMessage + 4096);
        SendManyFds(bytes, {PixelFile(kBytes, kAllSeals)});
    } else if (act == "extrafds") {
        std::vector<int> fds;
        for (int i = 0; i < 8; ++i)
            fds.push_back(PixelFile(kBytes, kAllSeals));
        Send(HonestReply(), fds);
        ServeAsks(act, name);
    } else if (act == "toomanyfds") {
        std::vector<int> fds;
        for (int i = 0; i < 40; ++i)
            fds.push_back(PixelFile(kBytes, kAllSeals));
        SendManyFds(HonestReply(), fds);
        ServeAsks(act, name);
    } else if (act == "diesmidtake" || act == "unmapsmidtake" || act == "holemidway" || act == "deaf" ||
               act == "large") {
        const void* picture = LargePicture();
        // One page in the middle unreadable: a part between others fails alone.
        if (act == "holemidway")
            ::mprotect(static_cast<std::uint8_t*>(g_largePicture) + (kLargeBytes / 2 & ~(page - 1)), page, PROT_NONE);
        Send(PictureReply(kLargeSide, kLargeSide, kLargeBytes, picture).Bytes(), {});
        if (act == "deaf")
            WaitForever();  // never reads the program's asks
        ServeAsks(act, name);
    } else if (act.rfind("early", 0) == 0) {
        ActEarly(act, name);
    } else if (act == "silent") {
        // Says it is waiting (beside the file), for the test that cancels it.
        Note(name, ".waiting", "");
        WaitForever();
    } else if (act == "held") {
        // Says it is reading (its process id beside the file), then answers once the test
        // releases it (a file beside), or after a bound.
        Note(name, ".reading", std::to_string(::getpid()));
        for (int waited = 0; waited < 2000 && ::access((name + ".release").c_str(), F_OK) != 0; ++waited)
            ::usleep(10000);
        Send(HonestReply(), {});
        ServeAsks(act, name);
    } else if (act == "hangup") {
        ::close(kSocket);
        WaitForever();
    } else if (act == "lingers") {
        Send(HonestReply(), {});
        ServeAsks(act, name);
        WaitForever();  // after the program hung up
    } else if (act == "exits") {
        std::_Exit(0);
    } else if (act == "crashes") {
        std::abort();  // as a decoder's failed check would (and quietly under the sanitizers)
    } else if (act == "forks") {
        // A child keeps the socket open after the reader has gone; its process id is left
        // beside the file for the test to end it, else it ends on its own much later.
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(300);
            WaitForever();
        }
        Note(name, ".child", std::to_string(child));
        std::_Exit(0);
    } else {
        Send(HonestReply(), {});
        ServeAsks(act, name);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 2 || ::getppid() != std::atoi(argv[1]))
        return 1;
    std::memset(g_pixels, kByteMark, sizeof g_pixels);
    std::vector<std::uint8_t> bytes;
    std::vector<int> fds;
    ReadRequest request;
    CReaderMessage asked;
    if (!CReaderProcess::ReceiveOn(kSocket, bytes, fds) || !request.Read(asked = CReaderMessage(std::move(bytes))))
        return 1;
    std::string act = request.name.substr(request.name.find_last_of('/') + 1);
    act = act.substr(0, act.find('.'));
    Act(act, request.name);
    return 0;
}
