#include "tonemap/engine/PanoSource.h"

#include "tonemap/engine/PanoSeam.h"
#include "tonemap/engine/ToneMapEngine.h"

#include <memory>
#include <new>

namespace {
// The HDR image is the source in normal mode; otherwise the pseudo-HDR picture.
bool UsesHdrSource(const CToneMapEngine& engine)
{
    return !engine.m_bPseudoHdr && engine.m_pSourceHdr;
}

// The widened copy becomes the source as it is: no second copy of a large picture.
template <typename T>
bool WidenPicture(CToneMapEngine& engine, const T* picture, int columns)
{
    if (!picture)
        return false;
    const int width = engine.m_nPseudoWidth, height = engine.m_nPseudoHeight;
    const int newWidth = width + columns;
    if (newWidth <= 0)
        return false;
    std::unique_ptr<T[]> copy(new (std::nothrow) T[std::size_t(newWidth) * std::size_t(height) * 3]);
    if (!copy)
        return false;
    WidenPanoRows(picture, std::size_t(width) * 3, copy.get(), std::size_t(newWidth) * 3, width, height, columns);
    return engine.AdoptPseudoSource(std::move(copy), newWidth, height);
}

// Widens (or with a negative count narrows) the active source; false when nothing changed.
bool WidenActiveSource(CToneMapEngine& engine, int columns)
{
    if (UsesHdrSource(engine)) {
        CHdrImage& hdr = *engine.m_pSourceHdr;
        const int width = hdr.GetWidth();
        hdr.WrapWiden(columns);
        return hdr.GetWidth() == width + columns;
    }
    return engine.m_pPseudoSource8 ? WidenPseudoPicture8(engine, columns) : WidenPseudoPicture16(engine, columns);
}
}  // namespace

bool WidenPseudoPicture8(CToneMapEngine& engine, int columns)
{
    return WidenPicture(engine, engine.m_pPseudoSource8, columns);
}

bool WidenPseudoPicture16(CToneMapEngine& engine, int columns)
{
    return WidenPicture(engine, engine.m_pPseudoSource16, columns);
}

bool WidenSourceForPano(CToneMapEngine& engine)
{
    const bool hdr = UsesHdrSource(engine);
    if (hdr ? !engine.m_pSourceHdr->HasData() : !engine.m_pPseudoSource8 && !engine.m_pPseudoSource16)
        return false;
    const int columns = (hdr ? engine.m_pSourceHdr->GetWidth() : engine.m_nPseudoWidth) / 4;
    // A picture narrower than 4 columns has no extension: nothing to widen.
    if (columns == 0)
        return true;
    if (!WidenActiveSource(engine, columns))
        return false;
    engine.m_nPanoExtension += columns;
    return true;
}

bool UndoSourcePanoWiden(CToneMapEngine& engine)
{
    if (engine.m_nPanoExtension == 0)
        return true;
    if (!WidenActiveSource(engine, -engine.m_nPanoExtension))
        return false;
    engine.m_nPanoExtension = 0;
    return true;
}
