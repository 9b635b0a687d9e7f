#include "image/PixelOffer.h"

#include "image/ReaderMessage.h"
#include "platform/base/ReaderProcess.h"
#include "platform/base/SealedMemoryFile.h"
#include "platform/base/WholePages.h"

#include <unistd.h>

void CPixelOffer::Put(CReaderMessage& message, std::uint8_t* data, std::size_t bytes)
{
    message.Put<std::uint64_t>(bytes);
    if (bytes == 0)
        return;
    message.Put<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
    m_buffers.emplace_back(data, bytes);
}

void CPixelOffer::Serve(int socket)
{
    std::vector<std::uint8_t> bytes;
    std::vector<int> fds;
    while (CReaderProcess::ReceiveOn(socket, bytes, fds)) {
        for (const int fd : fds)
            ::close(fd);
        CReaderMessage ask(std::move(bytes));
        switch (PixelAsk(ask.Get<std::uint32_t>())) {
        case PixelAsk::kRelease: Release(ask); break;
        case PixelAsk::kFiles: SendFiles(socket); break;
        default: return;
        }
    }
}

void CPixelOffer::Release(CReaderMessage& ask)
{
    const auto index = ask.Get<std::uint32_t>();
    const auto offset = ask.Get<std::uint64_t>();
    const auto count = ask.Get<std::uint64_t>();
    if (ask.Failed() || index >= m_buffers.size())
        return;
    const auto& [data, size] = m_buffers[index];
    if (offset <= size && count <= size - offset)
        ReleaseWholePages(data + offset, std::size_t(count));
}

void CPixelOffer::SendFiles(int socket)
{
    std::vector<int> files;
    for (const auto& [data, size] : m_buffers) {
        const int fd = MoveIntoSealedMemoryFile(data, size);
        if (fd < 0)
            break;  // the program finds fewer files than buffers and refuses the read
        files.push_back(fd);
    }
    CReaderMessage answer;
    answer.Put<std::uint32_t>(std::uint32_t(files.size()));
    CReaderProcess::SendOn(socket, answer.Bytes(), files);
    for (const int fd : files)
        ::close(fd);
}
