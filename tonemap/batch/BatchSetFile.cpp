/*
 * Reads and writes batch set files. OpenAndReadHeader opens the file, reads at most the longest
 * possible header, parses the mode and stored path (plus the picture fields for mode 1) and
 * reports where the header ends. ReadBatchSetMode stops there. ReadBatchSetFile checks the bytes
 * that remain against width x height x bytes per pixel before it allocates and reads the pixels.
 * WriteBatchSetFile writes the same header order, then the pixels, through CSafeFileWriter, and
 * commits only when every write succeeded.
 */
#include "tonemap/batch/BatchSetFile.h"

#include "platform/archive/ArchiveReader.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/base/FileFailure.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SafeFileWriter.h"
#include "platform/base/SizeLimits.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// Mode, the longest string with its longest prefix, and the three picture fields.
constexpr std::size_t kMaxHeaderBytes = 4 + 7 + kMaxArchiveString + 12;

// Closes the file when a FilePtr goes out of scope, so every early return in the readers closes
// it.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::size_t BytesPerPixel(bool is16Bit)
{
    // Three channels per pixel, with two bytes per channel at 16 bits.
    return is16Bit ? 6 : 3;
}

// Reads the fields before the pixels from the head of the file; the stream failed with the reason.
void ReadHeader(CArchiveReader& ar, BatchSetRecord& record)
{
    std::int32_t mode = -1;
    if (!ar.ReadInt32(mode) || !ar.ReadString(record.storedPath))
        return;
    if (mode != kBatchSetHdr && mode != kBatchSetPicture)
        return ar.Fail("unknown set mode");
    record.mode = mode;
    // Mode 0 has no picture fields, so its header ends after the stored path.
    if (mode == kBatchSetHdr)
        return;
    std::int32_t width = 0, height = 0, is16Bit = -1;
    if (!ar.ReadInt32(width) || !ar.ReadInt32(height) || !ar.ReadInt32(is16Bit))
        return;
    if (!CheckedPixelCount(width, height))
        return ar.Fail("picture size out of range");
    if (is16Bit != 0 && is16Bit != 1)
        return ar.Fail("bad depth flag");
    // The fields are stored only after all checks pass.
    record.width = width;
    record.height = height;
    record.is16Bit = is16Bit == 1;
}
}  // namespace

namespace {
// Opens the file and reads the fields before the pixels; the file's size and the header's
// length come back for the pixel check.
FilePtr OpenAndReadHeader(const std::string& path, BatchSetRecord& read, std::size_t& fileSize,
                          std::size_t& headerBytes, std::string& reason)
{
    FilePtr file(OpenRegularFile(path));
    struct stat st {};
    if (!file || ::fstat(::fileno(file.get()), &st) != 0) {
        reason = "cannot open the set file: " + FileProblemText(LastFileFailure().problem, LastFileFailure().error);
        return nullptr;
    }
    fileSize = std::size_t(st.st_size);
    // The min keeps fread from asking past the end of a short file. A header cut short then fails
    // in ReadHeader as damage, not as a read error.
    std::vector<std::uint8_t> head(std::min(fileSize, kMaxHeaderBytes));
    if (std::fread(head.data(), 1, head.size(), file.get()) != head.size()) {
        reason = "cannot read the set file";
        return nullptr;
    }
    CArchiveReader ar(head);
    ReadHeader(ar, read);
    if (ar.Failed()) {
        reason = std::string("damaged set file: ") + ar.Error();
        return nullptr;
    }
    // The pixels start right after the bytes the header parse consumed.
    headerBytes = ar.Position();
    return file;
}
}  // namespace

bool ReadBatchSetMode(const std::string& path, int& mode)
{
    BatchSetRecord read;
    std::size_t fileSize = 0, headerBytes = 0;
    std::string reason;
    // The reason is dropped because only the mode is wanted.
    if (!OpenAndReadHeader(path, read, fileSize, headerBytes, reason))
        return false;
    mode = read.mode;
    return true;
}

bool ReadBatchSetFile(const std::string& path, BatchSetRecord& record, std::string& reason)
{
    BatchSetRecord read;
    std::size_t fileSize = 0, headerBytes = 0;
    const FilePtr file = OpenAndReadHeader(path, read, fileSize, headerBytes, reason);
    if (!file)
        return false;
    // The subtraction cannot underflow, because the header was parsed from at most fileSize bytes.
    // Mode 0 expects nothing after the header, so any trailing data refuses it. For example, an
    // 8-bit 100 x 50 picture needs exactly 15000 bytes.
    const std::size_t expected =
        read.mode == kBatchSetPicture ? std::size_t(read.width) * read.height * BytesPerPixel(read.is16Bit) : 0;
    // The size is known before anything is allocated: a short or long file is refused whole.
    if (fileSize - headerBytes != expected) {
        reason = "damaged set file: the pixels do not match the picture size";
        return false;
    }
    if (expected > 0) {
        read.pixels.resize(expected);
        // The seek is needed because the head read may have run past the header into the pixels.
        if (std::fseek(file.get(), long(headerBytes), SEEK_SET) != 0 ||
            std::fread(read.pixels.data(), 1, expected, file.get()) != expected) {
            reason = "cannot read the set file";
            return false;
        }
    }
    record = std::move(read);
    return true;
}

bool WriteBatchSetFile(const std::string& path, const BatchSetRecord& record)
{
    CArchiveWriter ar;
    ar.WriteInt32(record.mode);
    ar.WriteString(record.storedPath);
    if (record.mode == kBatchSetPicture) {
        // If CheckedByteCount yields nothing or the buffer's length disagrees, the write is
        // refused before any file is opened.
        const auto bytes = CheckedByteCount(record.width, record.height, BytesPerPixel(record.is16Bit));
        if (!bytes || *bytes != record.pixels.size())
            return false;
        ar.WriteInt32(record.width);
        ar.WriteInt32(record.height);
        ar.WriteInt32(record.is16Bit ? 1 : 0);
    }
    CSafeFileWriter writer;
    const bool written = writer.Open(path, LinkRule::kRefuse) && writer.Write(ar.Bytes().data(), ar.Bytes().size()) &&
                         (record.pixels.empty() || record.mode != kBatchSetPicture ||
                          writer.Write(record.pixels.data(), record.pixels.size())) &&
                         writer.Commit();
    if (!written)
        writer.Abandon();
    return written;
}
