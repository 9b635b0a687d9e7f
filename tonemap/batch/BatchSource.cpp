/*
 * Moves a tone-mapping engine's source to and from a batch set's files, and stores and applies
 * items. A set is written either straight from the engine or from a BatchSetContent captured
 * earlier. Both paths go through WriteSetFiles, which writes an HDR set's ".krv" before "S.batch".
 * The pano extension is cut off on a copy, so a stored set is always unwidened. LoadBatchSet first
 * opens a CBatchFolderChange on the set's folder to settle any leftover stage, then ReadSet runs
 * its checks before it touches the engine. ApplyBatchItem checks an item's extension against the
 * unwidened width, then undoes and redoes the widening around the settings.
 */
#include "tonemap/batch/BatchSource.h"

#include "platform/kit/KitError.h"
#include "tonemap/batch/BatchFolder.h"
#include "tonemap/batch/BatchFolderChange.h"
#include "tonemap/engine/PanoSeam.h"
#include "tonemap/engine/PanoSource.h"
#include "tonemap/engine/ToneMapEngine.h"
#include "tonemap/engine/ToneSettingsTransfer.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {
// The pseudo-HDR picture without its pano extension, as the set file stores it.
template <typename T>
void UnwidenedPicture(const CToneMapEngine& engine, const T* picture, BatchSetRecord& record)
{
    // An extension counts only when it lies strictly between 0 and the width. For example, width
    // 1000 and extension 250 store 750 columns, while an extension of 0, a negative one or one of
    // 1000 keeps the whole picture.
    const int extension = engine.m_nPanoExtension > 0 && engine.m_nPanoExtension < engine.m_nPseudoWidth
                              ? engine.m_nPanoExtension
                              : 0;
    const int width = engine.m_nPseudoWidth - extension, height = engine.m_nPseudoHeight;
    std::vector<T> rows(std::size_t(width) * std::size_t(height) * 3);
    // The source stride stays the engine's full width times 3, while the destination rows are only
    // width times 3 long.
    WidenPanoRows(picture, std::size_t(engine.m_nPseudoWidth) * 3, rows.data(), std::size_t(width) * 3,
                  engine.m_nPseudoWidth, height, -extension);
    record.width = width;
    record.height = height;
    record.is16Bit = sizeof(T) == 2;
    // Values are laid out low byte first: a 16-bit 0x1234 becomes 0x34 then 0x12, and an 8-bit
    // value takes one byte. AdoptSetPicture reads them back the same way.
    record.pixels.resize(rows.size() * sizeof(T));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t b = 0; b < sizeof(T); ++b)
            record.pixels[i * sizeof(T) + b] = std::uint8_t(unsigned(rows[i]) >> (8 * b));
}

// The HDR source less its last extension columns (the pano widening), copied.
std::unique_ptr<CHdrImage> UnwidenedCopy(const CHdrImage& source, int extension)
{
    auto narrowed = std::make_unique<CHdrImage>();
    // Offset 0,0 keeps the left columns. A copy without data comes back as null, which every
    // caller treats as failure.
    narrowed->CropFrom(source, source.GetWidth() - extension, source.GetHeight(), 0, 0);
    return narrowed->HasData() ? std::move(narrowed) : nullptr;
}

// The HDR source without its pano extension, written beside the set file.
bool WriteUnwidenedKrv(const CHdrImage& source, int extension, const std::string& krvPath)
{
    // An extension out of range writes the source as it stands, uncut.
    if (extension <= 0 || extension >= source.GetWidth())
        return source.WriteKrv(krvPath, LinkRule::kRefuse);
    const std::unique_ptr<CHdrImage> narrowed = UnwidenedCopy(source, extension);
    return narrowed && narrowed->WriteKrv(krvPath, LinkRule::kRefuse);
}

// "S.batch" of record (its stored path filled in here), and before it an HDR set's source.
bool WriteSetFiles(BatchSetRecord record, const CHdrImage* source, int extension, const std::string& setFile,
                   const std::string& finalSetFile)
{
    const std::string setPath = BatchSetPathOf(setFile);
    // When no final name is given, the set file names itself.
    const std::string& named = finalSetFile.empty() ? setFile : finalSetFile;
    if (record.mode == kBatchSetPicture) {
        // The stored path is the set file's without "batch": written for old readers, never used.
        record.storedPath = named.substr(0, named.size() >= 5 ? named.size() - 5 : 0);
        return WriteBatchSetFile(setFile, record);
    }
    // An HDR set needs a source with data and a set path that can be derived from setFile.
    if (!source || !source->HasData() || setPath.empty())
        return false;
    // The stored path names the final set's ".krv", while the file itself is written beside
    // setFile, which may sit in a stage.
    record.storedPath = BatchKrvPath(BatchSetPathOf(named));
    // The source first: a set file never names a source that was not written.
    return WriteUnwidenedKrv(*source, extension, BatchKrvPath(setPath)) && WriteBatchSetFile(setFile, record);
}

bool HasPseudoPicture(const CToneMapEngine& engine) { return engine.m_pPseudoSource16 || engine.m_pPseudoSource8; }

// The resolved path, "" when it does not resolve.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// "S.krv" beside the set file: a regular file, or a link that stays in the set's folder.
bool IsSetSourceFile(const std::string& krvPath)
{
    struct stat st {};
    if (::lstat(krvPath.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        // A link passes only if its resolved target lies directly in the resolved set folder. For
        // example, "/a/sets/S.krv" passes with folder "/a/sets", but "/a/other/S.krv" does not.
        const std::string folder = RealPath(BatchSetPlaceOf(krvPath).folder);
        const std::string target = RealPath(krvPath);
        if (folder.empty() || target.empty() || target.substr(0, target.find_last_of('/')) != folder)
            return false;
    }
    // Unlike lstat, stat follows a link, so the target itself must be a regular file.
    return ::stat(krvPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The set file's picture as the engine's pseudo-HDR source; false when memory ran out.
bool AdoptSetPicture(CToneMapEngine& engine, const BatchSetRecord& record)
{
    if (!record.is16Bit)
        return engine.SetPseudoSource8(record.pixels.data(), record.width, record.height);
    // There are two bytes per value, and a trailing odd byte is dropped by the division.
    const std::size_t count = record.pixels.size() / 2;
    // The nothrow allocation turns a lack of memory into a false result instead of an exception.
    std::unique_ptr<std::uint16_t[]> values(new (std::nothrow) std::uint16_t[count]);
    if (!values)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = std::uint16_t(record.pixels[2 * i] | record.pixels[2 * i + 1] << 8);
    return engine.AdoptPseudoSource(std::move(values), record.width, record.height);
}

int UnwidenedSourceWidth(const CToneMapEngine& engine)
{
    // The HDR width is used only outside pseudo-HDR mode with an HDR source present; the extension
    // is subtracted from whichever width applies.
    const bool hdr = !engine.m_bPseudoHdr && engine.m_pSourceHdr;
    const int width = hdr ? engine.m_pSourceHdr->GetWidth() : engine.m_nPseudoWidth;
    return width - engine.m_nPanoExtension;
}

void ClearWorkingCopies(CToneMapEngine& engine)
{
    engine.m_hdrPreview.Clear();
    engine.m_hdrFine.Clear();
}
}  // namespace

bool WriteBatchSet(const CToneMapEngine& engine, const std::string& setFile, const std::string& finalSetFile)
{
    // A picture is copied into the record anyway; an HDR source is written from where it is.
    if (engine.m_bPseudoHdr) {
        BatchSetContent content;
        return CaptureBatchSet(engine, content) && WriteBatchSet(content, setFile, finalSetFile);
    }
    BatchSetRecord record;
    record.mode = kBatchSetHdr;
    // The raw extension is passed on, and WriteUnwidenedKrv ignores one that is out of range.
    return WriteSetFiles(record, engine.m_pSourceHdr, engine.m_nPanoExtension, setFile, finalSetFile);
}

bool CaptureBatchSet(const CToneMapEngine& engine, BatchSetContent& content)
{
    // The content is reset first, so a failed capture leaves nothing from an earlier one.
    content = {};
    if (engine.m_bPseudoHdr) {
        if (!HasPseudoPicture(engine))
            return false;
        content.record.mode = kBatchSetPicture;
        if (engine.m_pPseudoSource16)
            UnwidenedPicture(engine, engine.m_pPseudoSource16, content.record);
        else
            UnwidenedPicture(engine, engine.m_pPseudoSource8, content.record);
        return true;
    }
    const CHdrImage* source = engine.m_pSourceHdr;
    if (!source || !source->HasData())
        return false;
    const int extension = engine.m_nPanoExtension > 0 && engine.m_nPanoExtension < source->GetWidth()
                              ? engine.m_nPanoExtension
                              : 0;
    content.record.mode = kBatchSetHdr;
    // The copy freezes the source as it is now, so a later write stores this moment's source even
    // if the engine's has changed.
    content.source = UnwidenedCopy(*source, extension);
    return content.source != nullptr;
}

bool WriteBatchSet(const BatchSetContent& content, const std::string& setFile, const std::string& finalSetFile)
{
    // Zero is passed because a captured source was already unwidened by CaptureBatchSet.
    return WriteSetFiles(content.record, content.source.get(), 0, setFile, finalSetFile);
}

bool EngineHoldsBatchSet(const CToneMapEngine& engine, const BatchSetContent& content)
{
    BatchSetContent now;
    // A picture set is compared through a fresh capture, by dimensions and bytes.
    if (content.record.mode == kBatchSetPicture)
        return engine.m_bPseudoHdr && CaptureBatchSet(engine, now) && now.record.width == content.record.width &&
               now.record.height == content.record.height && now.record.pixels == content.record.pixels;
    const CHdrImage* source = engine.m_pSourceHdr;
    const CHdrImage* captured = content.source.get();
    if (engine.m_bPseudoHdr || !source || !source->HasData() || !captured)
        return false;
    const int extension = engine.m_nPanoExtension > 0 && engine.m_nPanoExtension < source->GetWidth()
                              ? engine.m_nPanoExtension
                              : 0;
    // The capture used the same in-range test, so both sides agree on the narrowed size.
    const int width = source->GetWidth() - extension, height = source->GetHeight();
    if (width != captured->GetWidth() || height != captured->GetHeight() ||
        source->GetExposure() != captured->GetExposure() || source->GetGamma() != captured->GetGamma())
        return false;
    // The source rows keep the full widened stride, while the captured rows are narrowed. For
    // example, width 1000 with extension 250 steps 4000 bytes per source row but compares only the
    // first 3000.
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        if (std::memcmp(source->GetData() + std::size_t(y) * std::size_t(source->GetWidth()) * 4,
                        captured->GetData() + std::size_t(y) * rowBytes, rowBytes) != 0)
            return false;
    return true;
}

namespace {
bool ReadSet(CToneMapEngine& engine, CHdrImage* hdr, const std::string& setFile, std::string& reason);
}  // namespace

bool LoadBatchSet(CToneMapEngine& engine, CHdrImage* hdr, const std::string& setFile, std::string& reason,
                  BatchFolderWait wait, bool* folderBusy)
{
    FileFailure unsettled;
    {
        // The change exists only inside this block, so its recovery is finished and the object
        // gone before the set is read.
        const CBatchFolderChange change(BatchSetPlaceOf(setFile).folder, wait);
        unsettled = change.Failure();
    }
    if (folderBusy)
        *folderBusy = IsLockBusy(unsettled);
    // Only a caller that passed folderBusy is refused for a busy folder; without it, the read goes
    // ahead.
    if (folderBusy && *folderBusy) {
        reason = DescribeBatchFailure(unsettled);
        return false;
    }
    if (ReadSet(engine, hdr, setFile, reason))
        return true;
    // What a stage left unsettled holds may be just what is missing: the stage is the cause.
    if (unsettled.problem != FileProblem::kNone && !IsLockBusy(unsettled))
        reason = DescribeBatchFailure(unsettled);
    return false;
}

namespace {
bool ReadSet(CToneMapEngine& engine, CHdrImage* hdr, const std::string& setFile, std::string& reason)
{
    BatchSetRecord record;
    if (!ReadBatchSetFile(setFile, record, reason))
        return false;
    // The stored path is never followed: an HDR set's source is the ".krv" beside its set file.
    const std::string krvPath = BatchKrvPath(BatchSetPathOf(setFile));
    // These checks come before anything touches the engine, so a missing hdr or source file leaves
    // it as it was.
    if (record.mode == kBatchSetHdr) {
        if (!hdr) {
            reason = "no HDR image to load the set's source into";
            return false;
        }
        if (!IsSetSourceFile(krvPath)) {
            reason = "the set's source " + krvPath + " is missing or not a regular file";
            return false;
        }
    }
    // Undoing the widening before the new source is read keeps m_nPanoExtension from applying to a
    // source it never widened.
    if (!UndoSourcePanoWiden(engine)) {
        reason = "not enough memory";
        return false;
    }
    if (record.mode == kBatchSetHdr) {
        if (const int error = hdr->ReadKrv(krvPath); error != 0) {
            reason = "cannot read the set's source " + krvPath + ": " + KitFailureReason(error, krvPath);
            return false;
        }
        // The pseudo source is dropped only after the ".krv" is read successfully.
        engine.ClearPseudoSource();
        engine.m_pSourceHdr = hdr;
        engine.m_bPseudoHdr = 0;
    } else {
        if (!AdoptSetPicture(engine, record)) {
            reason = "not enough memory";
            return false;
        }
        // In picture mode, m_pSourceHdr is left as it was; m_bPseudoHdr alone selects the picture.
        engine.m_bPseudoHdr = 1;
    }
    // The preview and fine copies were made from the old source and would be out of date.
    ClearWorkingCopies(engine);
    return true;
}
}  // namespace

BatchItemRecord CaptureBatchItem(const CToneMapEngine& engine, const CBitmapImage& preview)
{
    BatchItemRecord item;
    MakeBatchThumbnail(preview, item);
    // The widened extension is stored as it stands; ApplyBatchItem compares it against the
    // unwidened width divided by 4.
    item.pano360 = engine.m_bPano360;
    item.panoExtension = engine.m_nPanoExtension;
    item.noiseReduction = engine.m_bNoiseReduction;
    item.noiseAmount = engine.m_dNoiseAmount;
    item.kelvinIndex = engine.m_nKelvinIndex;
    item.settings = CaptureToneSettings(engine);
    return item;
}

bool ApplyBatchItem(CToneMapEngine& engine, const BatchItemRecord& item, std::string& reason)
{
    // For example, an unwidened width of 1000 accepts only an extension of 0 or 250.
    if (item.panoExtension != 0 && item.panoExtension != UnwidenedSourceWidth(engine) / 4) {
        reason = "the item's 360 Pano extension does not fit the set's source";
        return false;
    }
    // The extension from before is kept so the working copies are cleared only when the widening
    // actually changed.
    const int extension = engine.m_nPanoExtension;
    // Widening happens only for an item with 360 Pano on and an extension above 0; otherwise the
    // source stays unwidened.
    if (!UndoSourcePanoWiden(engine) || (item.pano360 && item.panoExtension > 0 && !WidenSourceForPano(engine))) {
        reason = "not enough memory";
        return false;
    }
    if (engine.m_nPanoExtension != extension)
        ClearWorkingCopies(engine);
    // These fields are assigned only after every check and allocation has succeeded, so a false
    // result changes no setting.
    engine.m_bPano360 = item.pano360;
    engine.m_bNoiseReduction = item.noiseReduction;
    engine.m_dNoiseAmount = item.noiseAmount;
    engine.m_nKelvinIndex = item.kelvinIndex;
    ApplyToneSettings(engine, item.settings);
    engine.LoadSliderValues();
    return true;
}
