/*
 * Reads, checks and writes batch item files and makes their thumbnails. ReadBatchItemFile reads
 * the whole file, capped at the largest possible item, parses it with ReadItem into a scratch
 * record and hands it over only when every field passed. ReadBatchItemThumbnail reads only the
 * leading size and pixels straight from the file, for the list. WriteBatchItemFile writes the
 * fields in the order ReadItem reads them: width, height, packed RGB, the five item fields, then
 * the tone settings stream. MakeBatchThumbnail fills the thumbnail fields that a writer then
 * stores.
 */
#include "tonemap/batch/BatchItemFile.h"

#include "image/BitmapImage.h"
#include "platform/archive/ArchiveReader.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/archive/ToneSettingsFile.h"
#include "platform/base/FileFailure.h"
#include "platform/base/RegularFile.h"
#include "platform/base/SafeFileWriter.h"
#include "tonemap/engine/finishing/KelvinTable.h"

#include <cmath>
#include <cstdio>

namespace {
// The largest thumbnail is 120 x 76 x 3 = 27360 bytes. In the file limit below, 8 is the two
// 32-bit sizes and 24 is four 32-bit fields plus one 8-byte double.
constexpr std::size_t kMaxThumbBytes = std::size_t(kBatchThumbMaxWidth) * kBatchThumbMaxHeight * 3;
// Thumbnail, the five item fields, and the longest settings stream.
constexpr std::size_t kMaxItemFileBytes = 8 + kMaxThumbBytes + 24 + kMaxToneSettingsFileBytes;
// The noise-reduction dialog's amount slider: 0..60.
constexpr double kMaxNoiseAmount = 60.0;

bool IsFlag(std::int32_t value)
{
    return value == 0 || value == 1;
}

// The thumbnail's size; the stream failed with the reason when it is out of range.
void ReadThumbSize(CArchiveReader& ar, std::int32_t& width, std::int32_t& height)
{
    // A short read returns at once, so the range check only ever sees two values that were
    // actually read.
    if (!ar.ReadInt32(width) || !ar.ReadInt32(height))
        return;
    // Zero is accepted here, so an item may carry an empty thumbnail. ReadBatchItemThumbnail
    // refuses zero sizes on its own.
    if (width < 0 || width > kBatchThumbMaxWidth || height < 0 || height > kBatchThumbMaxHeight)
        ar.Fail("thumbnail size out of range");
}

void ReadItem(CArchiveReader& ar, BatchItemRecord& item)
{
    std::int32_t width = 0, height = 0;
    ReadThumbSize(ar, width, height);
    if (ar.Failed())
        return;
    item.thumbWidth = width;
    item.thumbHeight = height;
    // The checks above bound this to at most 27360 bytes, so a damaged size can never force a
    // large allocation.
    item.thumb.resize(std::size_t(width) * std::size_t(height) * 3);
    if (!ar.ReadBytes(item.thumb.data(), item.thumb.size()))
        return;
    std::int32_t pano = 0, extension = 0, noise = 0, kelvin = 0;
    double amount = 0.0;
    if (!ar.ReadInt32(pano) || !ar.ReadInt32(extension) || !ar.ReadInt32(noise) || !ar.ReadDouble(amount) ||
        !ar.ReadInt32(kelvin))
        return;
    // The amount test is written negated so that NaN fails it too, because every comparison with
    // NaN is false.
    if (!IsFlag(pano) || !IsFlag(noise) || extension < 0 || !(amount >= 0.0 && amount <= kMaxNoiseAmount) ||
        kelvin < 0 || kelvin > kKelvinRowCount)
        return ar.Fail("item field out of range");
    item.pano360 = pano;
    item.panoExtension = extension;
    item.noiseReduction = noise;
    item.noiseAmount = amount;
    item.kelvinIndex = kelvin;
    // The settings stream comes last and does its own checks, failing the same reader.
    ReadToneSettings(ar, item.settings);
}
}  // namespace

bool ReadBatchItemFile(const std::string& path, BatchItemRecord& record, std::string& reason)
{
    std::vector<std::uint8_t> bytes;
    // The cap keeps an oversized file from being read whole; such a file comes back as kTooLarge.
    switch (ReadSmallRegularFile(path, kMaxItemFileBytes, bytes)) {
    case SmallFileRead::kRead: break;
    case SmallFileRead::kCannotOpen:
        reason = "cannot open the item file: " + FileProblemText(LastFileFailure().problem, LastFileFailure().error);
        return false;
    case SmallFileRead::kCannotRead: reason = "cannot read the item file"; return false;
    case SmallFileRead::kTooLarge: reason = "damaged item file: too large"; return false;
    }
    CArchiveReader ar(bytes);
    BatchItemRecord read;
    ReadItem(ar, read);
    if (ar.Failed()) {
        reason = std::string("damaged item file: ") + ar.Error();
        return false;
    }
    // The scratch record moves in only here, so any failure leaves the caller's record untouched.
    record = std::move(read);
    return true;
}

bool ReadBatchItemThumbnail(const std::string& path, CBitmapImage& thumbnail)
{
    // Freed first, so every false return leaves the thumbnail empty.
    thumbnail.Free();
    std::FILE* file = OpenRegularFile(path);
    if (!file)
        return false;
    std::uint8_t head[8];
    std::vector<std::uint8_t> pixels;
    bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::int32_t width = 0, height = 0;
    if (read) {
        CArchiveReader ar(head);
        ReadThumbSize(ar, width, height);
        // A zero width or height fails here, although ReadBatchItemFile accepts it.
        read = !ar.Failed() && width > 0 && height > 0;
    }
    if (read) {
        pixels.resize(std::size_t(width) * std::size_t(height) * 3);
        // Only the thumbnail's bytes are read, so damage after them goes unnoticed by this
        // function.
        read = std::fread(pixels.data(), 1, pixels.size(), file) == pixels.size();
    }
    std::fclose(file);
    return read && thumbnail.CreateFromRgb24(pixels.data(), width, height) == 0;
}

bool WriteBatchItemFile(const std::string& path, const BatchItemRecord& record)
{
    // A buffer that disagrees with its stated size is refused before anything is written, so a
    // file that ReadItem would misparse is never made.
    if (record.thumb.size() != std::size_t(record.thumbWidth) * std::size_t(record.thumbHeight) * 3)
        return false;
    CArchiveWriter ar;
    ar.WriteInt32(record.thumbWidth);
    ar.WriteInt32(record.thumbHeight);
    ar.WriteBytes(record.thumb.data(), record.thumb.size());
    ar.WriteInt32(record.pano360);
    ar.WriteInt32(record.panoExtension);
    ar.WriteInt32(record.noiseReduction);
    ar.WriteDouble(record.noiseAmount);
    ar.WriteInt32(record.kelvinIndex);
    WriteToneSettings(ar, record.settings);
    return WriteFileSafely(path, ar.Bytes().data(), ar.Bytes().size(), LinkRule::kRefuse);
}

bool MakeBatchThumbnail(const CBitmapImage& preview, BatchItemRecord& record)
{
    // Cleared first, so any false return leaves the record without a thumbnail.
    record.thumbWidth = record.thumbHeight = 0;
    record.thumb.clear();
    if (!preview.HasPixels() || preview.GetWidth() <= 0 || preview.GetHeight() <= 0)
        return false;
    // For example, a 1920 x 1080 preview gives ratio 0.5625 and height int(67.5) = 67, which fits:
    // 120 x 67. A 1000 x 1000 preview gives height 120 > 76, so the result is 76 x int(76 / 1) =
    // 76 x 76.
    const float ratio = float(preview.GetHeight()) / float(preview.GetWidth());
    int width = kBatchThumbMaxWidth;
    int height = int(ratio * float(kBatchThumbMaxWidth));
    if (height > kBatchThumbMaxHeight) {
        height = kBatchThumbMaxHeight;
        width = int(float(kBatchThumbMaxHeight) / ratio);
    }
    // An extreme aspect truncates to zero. For example, 10000 x 1 gives height int(0.012) = 0.
    if (width <= 0 || height <= 0)
        return false;
    CBitmapImage wide;
    const CBitmapImage* source = preview.As24Bit(wide);
    CBitmapImage thumb;
    if (!source || thumb.Resample(*source, width, height, 0) != 0)
        return false;
    const std::uint8_t* pixels = thumb.GetPixels();
    // Exactly width x height x 3 bytes are copied, the size WriteBatchItemFile requires.
    record.thumb.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 3);
    record.thumbWidth = width;
    record.thumbHeight = height;
    return true;
}
