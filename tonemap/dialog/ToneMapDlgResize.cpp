// "Resize...": changes the size of what the dialog tone-maps, the document's HDR image in
// normal mode or the one photograph in pseudo-HDR mode, then renders a new Quick preview.

#include "create/dialog/ResizeHdrDlg.h"
#include "image/HdrImage.h"
#include "platform/qt/RepaintingWork.h"
#include "platform/qt/WinConstants.h"
#include "tonemap/dialog/BatchPanelDlg.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include <new>

void CToneMapDlg::OnResize()
{
    if (IsNoImage())
        return;
    HideBatchPanel();
    // A 360 Pano source is resized as the picture it stands for, then widened for its new
    // width; resizing the widened copy would leave an extension that no longer fits it.
    const int extension = m_nPanoExtension;
    const bool widened = extension > 0;
    if (widened) {
        UndoPanoWiden();
        if (m_nPanoExtension > 0)
            return;
    }
    const bool resized = (m_bPseudoHdr || !m_pSourceHdr) ? ResizePicture() : ResizeHdrSource();
    if (widened)
        WidenSource();
    if (!resized) {
        if (m_nPanoExtension != extension)
            RestartFromSource();
        return;
    }
    m_bSourceResized = 1;
    // The source is no longer the set's: the next "Add to Batch" starts a new one, and an item
    // of that set reads its own source again.
    if (m_pBatchPanel)
        m_pBatchPanel->SetSetName(QString());
    m_batchSetFile.clear();
    RestartFromSource();
}

int CToneMapDlg::RunResizeDialog(CResizeHdrDlg& dialog) { return dialog.DoModal(); }

bool CToneMapDlg::ResizeHdrSource()
{
    CResizeHdrDlg dialog(m_pSourceHdr->GetWidth(), m_pSourceHdr->GetHeight(), this);
    if (RunResizeDialog(dialog) != IDOK)
        return false;
    try {
        const CRepaintingWork work;
        m_pSourceHdr->Resize(dialog.m_nWidth, dialog.m_nHeight, dialog.m_nInterpolation == 1);
    } catch (const std::bad_alloc&) {
        MessageBox("Memory allocation error!", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool CToneMapDlg::ResizePicture()
{
    if (!m_pPseudoSource8 && !m_pPseudoSource16)
        return false;
    CResizeHdrDlg dialog(m_nPseudoWidth, m_nPseudoHeight, this);
    dialog.m_bBicubicAllowed = !m_pPseudoSource16;  // 16-bit pictures have only the smooth resampler
    if (RunResizeDialog(dialog) != IDOK)
        return false;
    const CRepaintingWork work;
    if (!ResizePseudoSource(dialog.m_nWidth, dialog.m_nHeight, dialog.m_nInterpolation == 1)) {
        MessageBox("Memory allocation error!", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
