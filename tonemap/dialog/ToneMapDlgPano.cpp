// "360 Pano": the source widened by a quarter of its width with its own first columns, so the
// save can blend the seam (SaveResult), and the widening undone whenever the dialog ends.

#include "tonemap/dialog/PanoSeam.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/base/MessageBox.h"

#include <memory>
#include <new>

namespace {
// The engine's pseudo-HDR picture widened by `columns` (negative: narrowed back).
template <typename T>
std::unique_ptr<T[]> WidenedCopy(const T* picture, int width, int height, int columns)
{
    const int newWidth = width + columns;
    std::unique_ptr<T[]> copy(new (std::nothrow) T[std::size_t(newWidth) * std::size_t(height) * 3]);
    if (copy)
        WidenPanoRows(picture, std::size_t(width) * 3, copy.get(), std::size_t(newWidth) * 3, width, height, columns);
    return copy;
}
}  // namespace

void CToneMapDlg::OnPano360()
{
    UpdateData(true);
    if (m_bPano360) {
        if (MessageBox("Change to 360 Pano?\nThis will process the image with blending of the left/right edges "
                       "suitable for 360 Pano images.\nThe image will be initially resized, but after the final "
                       "export the sides will be blended together.",
                       MB_YESNO) != IDYES)
            return;
        BeginWaitCursor();
        const bool widened = WidenSource();
        EndWaitCursor();
        if (widened)
            RestartFromSource();
        return;
    }
    if (MessageBox("Remove 360 Pano?\nThis will process the image normally.\nThe image will be now resized to its "
                   "original size.",
                   MB_YESNO) != IDYES ||
        m_nPanoExtension <= 0)
        return;
    UndoPanoWiden();
    RestartFromSource();
}

bool CToneMapDlg::WidenSource()
{
    if (!m_bPseudoHdr && m_pSourceHdr) {
        const int width = m_pSourceHdr->GetWidth();
        m_pSourceHdr->WrapWiden(width / 4);
        // A failed allocation leaves the width as it was, and with it no extension.
        m_nPanoExtension += m_pSourceHdr->GetWidth() - width;
        return true;
    }
    if (!m_pPseudoSource8 && !m_pPseudoSource16)
        return false;
    const int columns = m_nPseudoWidth / 4;
    if (m_pPseudoSource8 ? WidenPano8(columns) : WidenPano16(columns))
        m_nPanoExtension += columns;
    return true;
}

bool CToneMapDlg::WidenPano8(int columns)
{
    return WidenPseudoPicture(m_pPseudoSource8, columns, &CToneMapEngine::SetPseudoSource8);
}

bool CToneMapDlg::WidenPano16(int columns)
{
    return WidenPseudoPicture(m_pPseudoSource16, columns, &CToneMapEngine::SetPseudoSource16);
}

template <typename T>
bool CToneMapDlg::WidenPseudoPicture(const T* picture, int columns, bool (CToneMapEngine::*adopt)(const T*, int, int))
{
    if (!picture)
        return false;
    const int height = m_nPseudoHeight;
    const std::unique_ptr<T[]> copy = WidenedCopy(picture, m_nPseudoWidth, height, columns);
    if (!copy || !(this->*adopt)(copy.get(), m_nPseudoWidth + columns, height)) {
        MessageBox("Memory allocation error!", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void CToneMapDlg::UndoPanoWiden()
{
    if (m_nPanoExtension == 0)
        return;
    BeginWaitCursor();
    if (!m_bPseudoHdr && m_pSourceHdr) {
        const int width = m_pSourceHdr->GetWidth();
        m_pSourceHdr->WrapWiden(-m_nPanoExtension);
        if (m_pSourceHdr->GetWidth() != width)
            m_nPanoExtension = 0;
    } else if (m_pPseudoSource8 ? WidenPano8(-m_nPanoExtension) : WidenPano16(-m_nPanoExtension)) {
        m_nPanoExtension = 0;
    }
    EndWaitCursor();
}

// The document's own image goes back to its width however the dialog ends; pseudo-HDR
// pictures are the engine's copies and go with it.
void CToneMapDlg::RestoreDocumentImage()
{
    if (m_nPanoExtension == 0 || m_bPseudoHdr || !m_pSourceHdr)
        return;
    m_pSourceHdr->WrapWiden(-m_nPanoExtension);
    m_nPanoExtension = 0;
}

void CToneMapDlg::RestartFromSource()
{
    m_hdrPreview.Clear();
    m_hdrFine.Clear();
    m_preview.m_image.Free();
    OnQuick();
}
