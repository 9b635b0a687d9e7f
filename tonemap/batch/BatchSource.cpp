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
#include <memory>
#include <new>

namespace {
// The pseudo-HDR picture without its pano extension, as the set file stores it.
template <typename T>
void UnwidenedPicture(const CToneMapEngine& engine, const T* picture, BatchSetRecord& record)
{
    const int extension = engine.m_nPanoExtension > 0 && engine.m_nPanoExtension < engine.m_nPseudoWidth
                              ? engine.m_nPanoExtension
                              : 0;
    const int width = engine.m_nPseudoWidth - extension, height = engine.m_nPseudoHeight;
    std::vector<T> rows(std::size_t(width) * std::size_t(height) * 3);
    WidenPanoRows(picture, std::size_t(engine.m_nPseudoWidth) * 3, rows.data(), std::size_t(width) * 3,
                  engine.m_nPseudoWidth, height, -extension);
    record.width = width;
    record.height = height;
    record.is16Bit = sizeof(T) == 2;
    record.pixels.resize(rows.size() * sizeof(T));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t b = 0; b < sizeof(T); ++b)
            record.pixels[i * sizeof(T) + b] = std::uint8_t(unsigned(rows[i]) >> (8 * b));
}

// The HDR source without its pano extension, written beside the set file.
bool WriteUnwidenedKrv(const CToneMapEngine& engine, const std::string& krvPath)
{
    const CHdrImage& source = *engine.m_pSourceHdr;
    const int extension = engine.m_nPanoExtension;
    if (extension <= 0 || extension >= source.GetWidth())
        return source.WriteKrv(krvPath, LinkRule::kRefuse);
    CHdrImage narrowed;
    narrowed.CropFrom(source, source.GetWidth() - extension, source.GetHeight(), 0, 0);
    return narrowed.HasData() && narrowed.WriteKrv(krvPath, LinkRule::kRefuse);
}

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
        const std::string folder = RealPath(BatchSetPlaceOf(krvPath).folder);
        const std::string target = RealPath(krvPath);
        if (folder.empty() || target.empty() || target.substr(0, target.find_last_of('/')) != folder)
            return false;
    }
    return ::stat(krvPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The set file's picture as the engine's pseudo-HDR source; false when memory ran out.
bool AdoptSetPicture(CToneMapEngine& engine, const BatchSetRecord& record)
{
    if (!record.is16Bit)
        return engine.SetPseudoSource8(record.pixels.data(), record.width, record.height);
    const std::size_t count = record.pixels.size() / 2;
    std::unique_ptr<std::uint16_t[]> values(new (std::nothrow) std::uint16_t[count]);
    if (!values)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = std::uint16_t(record.pixels[2 * i] | record.pixels[2 * i + 1] << 8);
    return engine.AdoptPseudoSource(std::move(values), record.width, record.height);
}

int UnwidenedSourceWidth(const CToneMapEngine& engine)
{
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
    const std::string setPath = BatchSetPathOf(setFile);
    const std::string& named = finalSetFile.empty() ? setFile : finalSetFile;
    BatchSetRecord record;
    if (engine.m_bPseudoHdr) {
        record.mode = kBatchSetPicture;
        // The stored path is the set file's without "batch": written for old readers, never used.
        record.storedPath = named.substr(0, named.size() >= 5 ? named.size() - 5 : 0);
        if (engine.m_pPseudoSource16)
            UnwidenedPicture(engine, engine.m_pPseudoSource16, record);
        else if (engine.m_pPseudoSource8)
            UnwidenedPicture(engine, engine.m_pPseudoSource8, record);
        else
            return false;
        return WriteBatchSetFile(setFile, record);
    }
    if (!engine.m_pSourceHdr || !engine.m_pSourceHdr->HasData() || setPath.empty())
        return false;
    record.mode = kBatchSetHdr;
    record.storedPath = BatchKrvPath(BatchSetPathOf(named));
    // The source first: a set file never names a source that was not written.
    return WriteUnwidenedKrv(engine, BatchKrvPath(setPath)) && WriteBatchSetFile(setFile, record);
}

namespace {
bool ReadSet(CToneMapEngine& engine, CHdrImage* hdr, const std::string& setFile, std::string& reason);
}  // namespace

bool LoadBatchSet(CToneMapEngine& engine, CHdrImage* hdr, const std::string& setFile, std::string& reason,
                  BatchFolderWait wait)
{
    FileFailure unsettled;
    {
        const CBatchFolderChange change(BatchSetPlaceOf(setFile).folder, wait);
        unsettled = change.Failure();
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
    if (!UndoSourcePanoWiden(engine)) {
        reason = "not enough memory";
        return false;
    }
    if (record.mode == kBatchSetHdr) {
        if (const int error = hdr->ReadKrv(krvPath); error != 0) {
            reason = "cannot read the set's source " + krvPath + ": " + KitFailureReason(error, krvPath);
            return false;
        }
        engine.ClearPseudoSource();
        engine.m_pSourceHdr = hdr;
        engine.m_bPseudoHdr = 0;
    } else {
        if (!AdoptSetPicture(engine, record)) {
            reason = "not enough memory";
            return false;
        }
        engine.m_bPseudoHdr = 1;
    }
    ClearWorkingCopies(engine);
    return true;
}
}  // namespace

BatchItemRecord CaptureBatchItem(const CToneMapEngine& engine, const CBitmapImage& preview)
{
    BatchItemRecord item;
    MakeBatchThumbnail(preview, item);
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
    if (item.panoExtension != 0 && item.panoExtension != UnwidenedSourceWidth(engine) / 4) {
        reason = "the item's 360 Pano extension does not fit the set's source";
        return false;
    }
    const int extension = engine.m_nPanoExtension;
    if (!UndoSourcePanoWiden(engine) || (item.pano360 && item.panoExtension > 0 && !WidenSourceForPano(engine))) {
        reason = "not enough memory";
        return false;
    }
    if (engine.m_nPanoExtension != extension)
        ClearWorkingCopies(engine);
    engine.m_bPano360 = item.pano360;
    engine.m_bNoiseReduction = item.noiseReduction;
    engine.m_dNoiseAmount = item.noiseAmount;
    engine.m_nKelvinIndex = item.kelvinIndex;
    ApplyToneSettings(engine, item.settings);
    engine.LoadSliderValues();
    return true;
}
