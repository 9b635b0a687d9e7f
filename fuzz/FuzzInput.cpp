/*
 * Writes the input into an anonymous memory file and exposes it as a /proc/self/fd path.
 */
#include "fuzz/FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/base/MessageBox.h"

FuzzInputFile::FuzzInputFile(const std::uint8_t* data, std::size_t size)
{
    m_fd = ::memfd_create("fuzz-input", 0);
    // A failed create or short write leaves the path empty.
    if (m_fd >= 0 && ::write(m_fd, data, size) == ssize_t(size))
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

FuzzInputFile::~FuzzInputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SilenceMessageBoxes()
{
    // Every message box answers IDOK without showing.
    SetMessageBoxHandler([](const std::string&, unsigned) { return int(IDOK); });
}
