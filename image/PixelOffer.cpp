#include "image/PixelOffer.h"

#include "image/ReaderMessage.h"
#include "platform/base/ReaderProcess.h"
#include "platform/base/SealedMemoryFile.h"
#include "platform/base/WholePages.h"

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

void CPixelOffer::RowsFinal(const std::uint8_t* block, std::size_t blockBytes, std::size_t finalBytes)
{
    if (!m_early.first)
        m_early = {const_cast<std::uint8_t*>(block), blockBytes};
    if (block != m_early.first || blockBytes != m_early.second || finalBytes > blockBytes)
        return;
    if (finalBytes >= m_nEarlyNoted + kPixelPart || (finalBytes == blockBytes && finalBytes > m_nEarlyNoted))
        NoteEarly(finalBytes);
}

void CPixelOffer::NoteEarly(std::size_t finalBytes)
{
    // Parts the program has taken are given back first, so that it may find those pages for
    // the part it takes next.
    TakeAsksWaiting();
    CReaderMessage note;
    note.Put(kEarlyRowsMark);
    note.Put<std::uint64_t>(reinterpret_cast<std::uintptr_t>(m_early.first));
    note.Put<std::uint64_t>(m_early.second);
    note.Put<std::uint64_t>(finalBytes);
    // Never waits on the program: a note that does not go now is covered by the next.
    if (CReaderProcess::SendOn(m_socket, note.Bytes(), {}, MSG_DONTWAIT))
        m_nEarlyNoted = finalBytes;
}

// The program's asks while the decode goes on: parts of the early buffer it has taken.
void CPixelOffer::TakeAsksWaiting()
{
    std::vector<std::uint8_t> bytes;
    std::vector<int> fds;
    while (CReaderProcess::ReceiveOn(m_socket, bytes, fds, MSG_DONTWAIT)) {
        CReaderProcess::CloseFds(fds);
        CReaderMessage ask(std::move(bytes));
        if (PixelAsk(ask.Get<std::uint32_t>()) == PixelAsk::kRelease)
            Release(ask, true);
    }
}

void CPixelOffer::Put(CReaderMessage& message, std::uint8_t* data, std::size_t bytes)
{
    message.Put<std::uint64_t>(bytes);
    if (bytes == 0)
        return;
    message.Put<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
    m_buffers.emplace_back(data, bytes);
}

void CPixelOffer::Serve()
{
    std::vector<std::uint8_t> bytes;
    std::vector<int> fds;
    while (CReaderProcess::ReceiveOn(m_socket, bytes, fds)) {
        CReaderProcess::CloseFds(fds);
        CReaderMessage ask(std::move(bytes));
        switch (PixelAsk(ask.Get<std::uint32_t>())) {
        case PixelAsk::kRelease: Release(ask, false); break;
        case PixelAsk::kFiles: SendFiles(); break;
        default: return;
        }
    }
}

void CPixelOffer::Release(CReaderMessage& ask, bool duringDecode)
{
    const auto index = ask.Get<std::uint32_t>();
    const auto offset = ask.Get<std::uint64_t>();
    const auto count = ask.Get<std::uint64_t>();
    if (ask.Failed())
        return;
    Buffer buffer{nullptr, 0};
    if (index != kEarlyBufferIndex) {
        if (index < m_buffers.size())
            buffer = m_buffers[index];
    } else if (duringDecode || std::find(m_buffers.begin(), m_buffers.end(), m_early) != m_buffers.end()) {
        // After the decode, the early buffer is still there only if the reply offers it.
        buffer = m_early;
    }
    const auto& [data, size] = buffer;
    if (data && offset <= size && count <= size - offset)
        ReleaseWholePages(data + offset, std::size_t(count));
}

void CPixelOffer::SendFiles()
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
    CReaderProcess::SendOn(m_socket, answer.Bytes(), files);
    CReaderProcess::CloseFds(files);
}
