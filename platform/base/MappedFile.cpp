/*
 * Maps a regular file privately and read-only from offset zero, then points Data at the stream's
 * current position; the destructor unmaps the whole mapping.
 */
#include "platform/base/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>

CMappedFile::~CMappedFile()
{
    if (m_base)
        ::munmap(m_base, m_length);
}

bool CMappedFile::MapRest(std::FILE* file, std::size_t limit)
{
    const int fd = ::fileno(file);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const long position = std::ftell(file);
    if (position < 0 || st.st_size < position)
        return false;
    const std::size_t rest = std::size_t(st.st_size - position);
    if (rest == 0) {
        m_data = nullptr;
        m_size = 0;
        return true;
    }
    // The whole file is mapped because mmap offsets must be page-aligned. MAP_POPULATE faults it
    // in now, and limit trims only what Size reports.
    void* base = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (base == MAP_FAILED)
        return false;
    m_base = base;
    m_length = std::size_t(st.st_size);
    m_data = static_cast<const std::uint8_t*>(base) + position;
    m_size = rest < limit ? rest : limit;
    return true;
}
