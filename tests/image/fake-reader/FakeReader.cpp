// A reader that misbehaves, put behind the door by the tests (CReaderDoor::SetReaderForTesting)
// in place of the program's own: it takes the request as the real one does and then does what
// the file's name asks (its name without folder and extension), as a reader a hostile file had
// taken over could. A name it does not know gets an honest answer.

#include "image/ReaderMessage.h"
#include "image/ReaderRequest.h"
#include "platform/base/ReaderProcess.h"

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

[[noreturn]] void WaitForever()
{
    for (;;)
        ::pause();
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

// A reply of one picture of width x height at 24 bits whose pixels are `bytes` bytes.
CReaderMessage PictureReply(int width, int height, std::uint64_t bytes)
{
    CReaderMessage m;
    m.Put<std::uint32_t>(0x48524452);  // the reply's mark
    m.Put<std::int32_t>(0);            // code
    m.Put<std::int32_t>(0);            // file problem
    m.Put<std::int32_t>(0);            // errno
    m.PutString("");
    for (int i = 0; i < 8; ++i)
        m.Put<std::int32_t>(0);
    m.Put<double>(0.0);
    m.PutString("");
    m.PutString("");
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
    m.Put<std::uint32_t>(0);  // no blobs
    return m;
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

void SendHonest()
{
    Send(PictureReply(kWidth, kHeight, kBytes).Bytes(), {PixelFile(kBytes, kAllSeals)});
}

// Tries every way to change a sealed picture after handing it over; none may succeed.
void TryToChange(int fd)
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

void Act(const std::string& act, const std::string& name)
{
    if (act == "short") {
        Send(PictureReply(64, 64, 100).Bytes(), {PixelFile(100, kAllSeals)});
    } else if (act == "unsealed") {
        Send(PictureReply(kWidth, kHeight, kBytes).Bytes(), {PixelFile(kBytes, 0)});
    } else if (act == "futurewrite") {
        // Sealed only against new writable mappings, while it keeps one of its own.
        std::uint8_t* mapping = nullptr;
        const int fd = PixelFile(kBytes, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL, &mapping);
        Send(PictureReply(kWidth, kHeight, kBytes).Bytes(), {fd});
        std::memset(mapping, 0, kBytes);
    } else if (act == "writeafter") {
        const int fd = PixelFile(kBytes, kAllSeals);
        Send(PictureReply(kWidth, kHeight, kBytes).Bytes(), {fd});
        TryToChange(fd);
    } else if (act == "huge") {
        Send(PictureReply(1 << 20, 1 << 20, kBytes).Bytes(), {PixelFile(kBytes, kAllSeals)});
    } else if (act == "negative") {
        Send(PictureReply(-kWidth, kHeight, kBytes).Bytes(), {PixelFile(kBytes, kAllSeals)});
    } else if (act == "zero") {
        Send(PictureReply(0, kHeight, kBytes).Bytes(), {PixelFile(kBytes, kAllSeals)});
    } else if (act == "nofd") {
        Send(PictureReply(kWidth, kHeight, kBytes).Bytes(), {});
    } else if (act == "truncated") {
        auto bytes = PictureReply(kWidth, kHeight, kBytes).Bytes();
        bytes.resize(bytes.size() / 2);
        Send(bytes, {PixelFile(kBytes, kAllSeals)});
    } else if (act == "garbage") {
        std::vector<std::uint8_t> bytes(4096);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(i * 131 + 7);
        Send(bytes, {PixelFile(kBytes, kAllSeals)});
    } else if (act == "oversized") {
        // Longer than any message the program takes.
        std::vector<std::uint8_t> bytes = PictureReply(kWidth, kHeight, kBytes).Bytes();
        bytes.resize(CReaderProcess::kMaxMessage + 4096);
        SendManyFds(bytes, {PixelFile(kBytes, kAllSeals)});
    } else if (act == "extrafds") {
        std::vector<int> fds{PixelFile(kBytes, kAllSeals)};
        for (int i = 0; i < 7; ++i)
            fds.push_back(PixelFile(kBytes, kAllSeals));
        Send(PictureReply(kWidth, kHeight, kBytes).Bytes(), fds);
    } else if (act == "toomanyfds") {
        std::vector<int> fds;
        for (int i = 0; i < 40; ++i)
            fds.push_back(PixelFile(kBytes, kAllSeals));
        SendManyFds(PictureReply(kWidth, kHeight, kBytes).Bytes(), fds);
    } else if (act == "silent") {
        // Says it is waiting (beside the file), for the test that cancels it.
        ::close(::open((name + ".waiting").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        WaitForever();
    } else if (act == "held") {
        // Says it is reading (its process id beside the file), then answers once the test
        // releases it (a file beside), or after a bound.
        const std::string id = std::to_string(::getpid());
        const int note = ::open((name + ".reading").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (note >= 0 && ::write(note, id.data(), id.size()) > 0)
            ::close(note);
        for (int waited = 0; waited < 2000 && ::access((name + ".release").c_str(), F_OK) != 0; ++waited)
            ::usleep(10000);
        SendHonest();
    } else if (act == "hangup") {
        ::close(kSocket);
        WaitForever();
    } else if (act == "lingers") {
        SendHonest();
        WaitForever();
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
        const std::string id = std::to_string(child);
        const int note = ::open((name + ".child").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (note >= 0 && ::write(note, id.data(), id.size()) > 0)
            ::close(note);
        std::_Exit(0);
    } else {
        SendHonest();
    }
}
}  // namespace

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 2 || ::getppid() != std::atoi(argv[1]))
        return 1;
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
