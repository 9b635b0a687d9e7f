// "360 Pano": the source widened by a quarter of its width with its own first columns, so the
// save can blend the seam (SaveResult), and the widening undone whenever the dialog ends.

#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/base/MessageBox.h"
#include "tonemap/engine/PanoSource.h"

namespace {
// A picture that was there and did not widen ran out of memory.
bool Reported(IToneMapHost& dialog, bool widened)
{
    if (!widened)
        dialog.MessageBox("Memory allocation error!", MB_OK | MB_ICONERROR);
    return widened;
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
    const bool hdr = !m_bPseudoHdr && m_pSourceHdr;
    if (!hdr && !m_pPseudoSource8 && !m_pPseudoSource16)
        return false;
    // The HDR image says itself when it cannot grow.
    const bool widened = WidenSourceForPano(*this);
    if (!hdr)
        Reported(*this, widened);
    return true;
}

bool CToneMapDlg::WidenPano8(int columns)
{
    return m_pPseudoSource8 && Reported(*this, WidenPseudoPicture8(*this, columns));
}

bool CToneMapDlg::WidenPano16(int columns)
{
    return m_pPseudoSource16 && Reported(*this, WidenPseudoPicture16(*this, columns));
}

void CToneMapDlg::UndoPanoWiden()
{
    if (m_nPanoExtension == 0)
        return;
    const bool picture = (m_bPseudoHdr || !m_pSourceHdr) && (m_pPseudoSource8 || m_pPseudoSource16);
    BeginWaitCursor();
    const bool narrowed = UndoSourcePanoWiden(*this);
    if (picture)
        Reported(*this, narrowed);
    EndWaitCursor();
}

// The document's own image goes back to its width however the dialog ends; pseudo-HDR
// pictures are the engine's copies and go with it.
void CToneMapDlg::RestoreDocumentImage()
{
    if (!m_bPseudoHdr && m_pSourceHdr)
        UndoSourcePanoWiden(*this);
}

void CToneMapDlg::RestartFromSource()
{
    m_hdrPreview.Clear();
    m_hdrFine.Clear();
    m_preview.m_image.Free();
    OnQuick();
}
