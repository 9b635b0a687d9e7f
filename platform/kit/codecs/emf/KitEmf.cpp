/*
 * Entry points for enhanced metafiles. KitGetEmfHeader reads just the header record and reports
 * its frame rounded to whole pixels. KitRenderEMF reads the whole file into memory, refusing
 * anything over 1 GiB, and hands the bytes to KitRenderEmfRecords. Results pass through KitFail,
 * and an allocation failure releases the block and gives KIT_ERR_MEMORY.
 */
#include "platform/kit/codecs/emf/KitEmf.h"

#include <climits>
#include <new>
#include <vector>

#include "platform/kit/KitError.h"
#include "platform/kit/KitNumeric.h"
#include "platform/kit/codecs/emf/KitEmfRenderer.h"
#include "platform/kit/io/KitByteOrder.h"

namespace {

// Metafiles are read whole; anything larger than this is not one the kit renders.
constexpr std::uint64_t kMaxEmfBytes = std::uint64_t(1) << 30;

int ReadAll(KitSource& source, std::vector<std::uint8_t>& data)
{
    if (source.Size() > kMaxEmfBytes)
        return KIT_ERR_TOO_LARGE;
    if (!source.Rewind())
        return KIT_ERR_READ;
    // The size was capped above, so it fits in a size_t.
    data.resize(std::size_t(source.Size()));
    return source.Read(data.data(), data.size()) == data.size() ? KIT_OK : KIT_ERR_READ;
}

}  // namespace

int KitGetEmfHeader(KitSource& source, KitEmfInfo& info)
{
    // The header record alone: its size field says how much to read.
    std::vector<std::uint8_t> record(88);
    if (!source.Rewind() || source.Read(record.data(), record.size()) != record.size())
        return KitFail(KIT_ERR_READ);
    // When the record's size field is over 88 and within the file, the rest is read from where the
    // first 88 bytes ended; otherwise the parse sees only those 88 bytes and refuses a size field
    // that does not fit them.
    const std::uint32_t recordSize = KitLe32(record.data() + 4);
    if (recordSize > record.size() && recordSize <= source.Size()) {
        record.resize(recordSize);
        if (source.Read(record.data() + 88, recordSize - 88) != recordSize - 88)
            return KitFail(KIT_ERR_READ);
    }
    KitEmfHeader header;
    const int error = KitParseEmfHeader(record.data(), record.size(), header);
    if (error == KIT_OK) {
        // Rounded to the nearest pixel and clamped to 0 .. INT_MAX.
        info.width = KitClampToInt(header.frameWidth + 0.5, 0, INT_MAX);
        info.height = KitClampToInt(header.frameHeight + 0.5, 0, INT_MAX);
    }
    return KitFail(error);
}

int KitRenderEMF(KitSource& source, int scaleX, int scaleY, int, KitPixelBlock& block)
{
    block.Release();
    try {
        std::vector<std::uint8_t> data;
        int error = ReadAll(source, data);
        if (error == KIT_OK)
            error = KitRenderEmfRecords(data.data(), data.size(), scaleX, scaleY, block);
        return KitFail(error);
    } catch (const std::bad_alloc&) {
        block.Release();
        return KitFail(KIT_ERR_MEMORY);
    }
}

int KitRenderEMFFile(const std::string& path, int scaleX, int scaleY, int flags, KitPixelBlock& block)
{
    // Released before opening, so a failed open leaves it empty.
    block.Release();
    auto source = KitOpenFileSource(path);
    if (!source)
        return KitGetLastError();
    return KitRenderEMF(*source, scaleX, scaleY, flags, block);
}
