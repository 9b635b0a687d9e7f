/*
 * Implements byte sources that read a regular file or a caller's memory block, keeping their own
 * size and position, and destinations that write through a CSafeFileWriter. A destination
 * remembers any failed write or seek, so Close abandons the file instead of committing it. The
 * free functions wrap these and set the kit's last error.
 */
#include "platform/kit/io/KitSource.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/base/RegularFile.h"
#include "platform/kit/KitError.h"

std::unique_ptr<KitSource> KitSource::FromFile(const std::string& path)
{
    // An empty path is refused before any open is attempted, so KitOpenFileSource reports
    // FILE_OPEN.
    if (path.empty())
        return nullptr;
    std::FILE* file = OpenRegularFile(path);
    if (!file)
        return nullptr;
    std::unique_ptr<KitSource> source(new KitSource);
    source->m_file = file;
    // The size comes from seeking to the end. If the seek fails, or ftell returns -1, the size
    // stays 0 and every later Seek beyond 0 is refused.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        source->m_size = end > 0 ? std::uint64_t(end) : 0;
    }
    std::fseek(file, 0, SEEK_SET);
    return source;
}

std::unique_ptr<KitSource> KitSource::FromMemory(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<KitSource> source(new KitSource);
    // Only the pointer is kept, so the data must outlive the source.
    source->m_memory = data;
    source->m_size = size;
    return source;
}

KitSource::~KitSource()
{
    if (m_file)
        std::fclose(m_file);
}

std::size_t KitSource::Read(void* buffer, std::size_t size)
{
    std::size_t got = 0;
    if (m_file) {
        got = std::fread(buffer, 1, size, m_file);
    } else {
        // Read clamps and Seek checks against the size, so m_position never exceeds m_size here.
        // For example, size 10, position 8 and a request for 4 copy 2 bytes.
        const std::uint64_t left = m_size - m_position;
        got = size < left ? size : std::size_t(left);
        if (got)
            std::memcpy(buffer, m_memory + m_position, got);
    }
    m_position += got;
    return got;
}

bool KitSource::Rewind()
{
    if (m_file && std::fseek(m_file, 0, SEEK_SET) != 0)
        return false;
    m_position = 0;
    return true;
}

bool KitSource::Seek(std::uint64_t offset)
{
    if (offset > m_size)
        return false;
    // Offsets beyond LONG_MAX cannot be passed to fseek. On any failure the position stays
    // unchanged.
    if (m_file && (offset > std::uint64_t(LONG_MAX) || std::fseek(m_file, long(offset), SEEK_SET) != 0))
        return false;
    m_position = offset;
    return true;
}

bool KitDestination::Write(const void* data, std::size_t size)
{
    // Failure is sticky, but the position still advances, so Size reflects the layout that was
    // attempted.
    if (!m_writer.Write(data, size))
        m_failed = true;
    m_position += size;
    m_size = std::max(m_size, m_position);
    return !m_failed;
}

bool KitDestination::Seek(std::uint64_t offset)
{
    if (!m_writer.Seek(offset)) {
        m_failed = true;
        return false;
    }
    m_position = offset;
    return !m_failed;
}

bool KitDestination::Flush()
{
    if (!m_writer.Flush())
        m_failed = true;
    return !m_failed;
}

bool KitDestination::Close()
{
    // After any earlier failure the partial file is abandoned instead of committed.
    if (m_failed) {
        m_writer.Abandon();
        return false;
    }
    return m_writer.Commit();
}

std::unique_ptr<KitSource> KitOpenFileSource(const std::string& path)
{
    auto source = KitSource::FromFile(path);
    KitSetLastError(source ? KIT_OK : KIT_ERR_FILE_OPEN);
    return source;
}

bool KitSeekSource(KitSource& source)
{
    return source.Rewind();
}

void KitCloseSource(std::unique_ptr<KitSource>& source)
{
    source.reset();
}

std::unique_ptr<KitDestination> KitOpenFileDestination(const std::string& path, LinkRule links)
{
    auto destination = std::make_unique<KitDestination>();
    if (!destination->Open(path, links)) {
        KitSetLastError(KIT_ERR_FILE_OPEN);
        return nullptr;
    }
    KitSetLastError(KIT_OK);
    return destination;
}

bool KitCloseDestination(std::unique_ptr<KitDestination>& destination)
{
    // A null destination counts as a failure; the pointer is reset in every case.
    const bool ok = destination && destination->Close();
    destination.reset();
    if (!ok)
        KitSetLastError(KIT_ERR_WRITE);
    return ok;
}
