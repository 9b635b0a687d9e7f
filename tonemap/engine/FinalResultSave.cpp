/*
 * Saves the engine's last result. A write-protected existing file is refused before anything is
 * written. Otherwise the 16-bit buffer goes to a TIFF when a 16-bit result is wanted, and the
 * 8-bit picture is saved in all other cases. With "360 Pano" on and a usable extension, both paths
 * first blend the wrapped columns into a narrower copy. Allocation failures on either path return
 * kNoMemory, and the progress pulse lasts for the whole save.
 */
#include "tonemap/engine/FinalResultSave.h"

#include "platform/base/ProgressPulse.h"
#include "tonemap/engine/PanoSeam.h"
#include "tonemap/engine/ToneMapEngine.h"

#include <memory>
#include <new>

namespace {
constexpr int kResultJpegQuality = 92;

// The 16-bit TIFF alone: no 8-bit picture follows it under the same name.
bool SaveResult16(CToneMapEngine& engine, const std::string& path, LinkRule links)
{
    const int width = engine.m_result.GetWidth();
    const int height = engine.m_result.GetHeight();
    // The 16-bit save takes its dimensions from the 8-bit result.
    if (!engine.m_pResult16 || width <= 0 || height <= 0)
        return false;
    bool saved;
    if (SaveBlendsPanoSeam(engine)) {
        const int extension = engine.m_nPanoExtension;
        // Example: a width of 4200 with an extension of 200 writes a TIFF 4000 pixels wide.
        const int blendedWidth = width - extension;
        std::unique_ptr<std::uint16_t[]> blended(new std::uint16_t[std::size_t(blendedWidth) * height * 3]);
        BlendPanoSeam(engine.m_pResult16.get(), std::size_t(width) * 3, blended.get(), std::size_t(blendedWidth) * 3,
                      width, height, extension);
        saved = engine.WriteTiff16(path, blended.get(), blendedWidth, height, links);
    } else {
        saved = engine.WriteTiff16(path, engine.m_pResult16.get(), width, height, links);
    }
    // The buffer is released whether or not the write succeeded, so a second save of the same
    // result finds it null and returns false.
    engine.m_pResult16.reset();
    return saved;
}

// The blend works on a copy: the preview keeps showing the render.
bool SaveResult8(CToneMapEngine& engine, const std::string& path, LinkRule links)
{
    CBitmapImage& result = engine.m_result;
    if (!result.HasPixels())
        return false;
    if (!SaveBlendsPanoSeam(engine))
        return result.Save(path, IMAGE_AUTO, links) == 0;
    const int width = result.GetWidth(), extension = engine.m_nPanoExtension;
    CBitmapImage blended;
    // A failed Create is thrown as bad_alloc, so SaveFinalResult reports kNoMemory.
    if (blended.Create(width - extension, result.GetHeight(), 24) != 0)
        throw std::bad_alloc();
    BlendPanoSeam(result.GetPixels(), std::size_t(result.GetRowBytes()), blended.GetPixels(),
                  std::size_t(blended.GetRowBytes()), width, result.GetHeight(), extension);
    // The fresh copy is given the same quality settings that SaveFinalResult puts on m_result.
    blended.m_nJpegQuality = kResultJpegQuality;
    blended.m_bFullChroma = true;
    return blended.Save(path, IMAGE_AUTO, links) == 0;
}
}  // namespace

bool IsReadOnlyResultFile(const std::string& path)
{
    return IsWriteProtected(path);
}

bool SaveBlendsPanoSeam(const CToneMapEngine& engine)
{
    const int extension = engine.m_nPanoExtension;
    // An extension of 0, or one as wide as the picture, would leave no columns after blending, so
    // such a result is saved as it is.
    return engine.m_bPano360 && extension > 0 && extension < engine.m_result.GetWidth();
}

FinalSaveResult SaveFinalResult(CToneMapEngine& engine, const std::string& path, LinkRule links)
{
    if (IsReadOnlyResultFile(path))
        return FinalSaveResult::kReadOnly;
    engine.m_result.m_nJpegQuality = kResultJpegQuality;
    engine.m_result.m_bFullChroma = true;
    const CProgressPulseScope pulse(engine.Host());
    try {
        const bool saved = engine.m_bWant16Bit ? SaveResult16(engine, path, links) : SaveResult8(engine, path, links);
        return saved ? FinalSaveResult::kSaved : FinalSaveResult::kFailed;
    } catch (const std::bad_alloc&) {
        return FinalSaveResult::kNoMemory;
    }
}
