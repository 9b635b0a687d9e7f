// Render requests of the Tone Mapping dialog: one entry for every preview and final picture,
// never nested, and the two windows that show results outside the dialog.

#include "tonemap/dialog/FinePreviewWnd.h"
#include "tonemap/dialog/ToneMapDlg.h"

#include "platform/base/TempFolder.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"

#include <QDesktopServices>
#include <QUrl>

#include <optional>

void CToneMapDlg::OnQuick()
{
    ShowControl(IDC_TM_OPEN_SAVED, SW_HIDE);
    UpdateData(true);
    Render(RENDER_QUICK, true);
}

void CToneMapDlg::OnFine2x()
{
    ShowControl(IDC_TM_OPEN_SAVED, SW_HIDE);
    UpdateData(true);
    Render(RENDER_FINE, true);
}

void CToneMapDlg::OnFull()
{
    ShowControl(IDC_TM_OPEN_SAVED, SW_HIDE);
    UpdateData(true);
    Render(RENDER_FULL, true);
}

void CToneMapDlg::Render(int type, bool updateData)
{
    if (m_bRendering) {
        // The running render pumps messages; the latest request waits for it.
        m_pendingType = type;
        m_pendingUpdateData = updateData;
        return;
    }
    {
        const CLongWork work;
        m_bRendering = true;
        RenderNow(type, updateData);
        while (m_pendingType >= 0) {
            const int next = m_pendingType;
            const bool nextUpdateData = m_pendingUpdateData;
            m_pendingType = -1;
            RenderNow(next, nextUpdateData);
        }
        m_bRendering = false;
    }
    RunHeldRequests();
}

void CToneMapDlg::RunHeldRequests()
{
    // A refresh after a final render would render Quick over the result still to be saved.
    if (IsRendering())
        return;
    if (m_bRefreshPending) {
        m_bRefreshPending = false;
        Refresh();
    }
    if (m_bClosePending) {
        m_bClosePending = false;
        m_bProcessPending = false;
        CSkinDialog::OnCancel();
    }
    if (m_bProcessPending) {
        m_bProcessPending = false;
        OnOK();
    }
}

CToneMapDlg::FinalRenderScope::FinalRenderScope(CToneMapDlg& dialog) : m_dialog(dialog)
{
    ++m_dialog.m_nFinalScopes;
    m_work.emplace();
}

CToneMapDlg::FinalRenderScope::~FinalRenderScope()
{
    m_work.reset();
    --m_dialog.m_nFinalScopes;
    m_dialog.RunHeldRequests();
}

void CToneMapDlg::RenderNow(int type, bool updateData)
{
    if (IsNoImage())
        return;
    DestroyPickers();
    if (ClosePanelsBeforeRender()) {
        // Closing rendered Quick (queued behind this request): run it now, in order.
        if (m_pendingType >= 0) {
            m_pendingType = -1;
            RenderNow(RENDER_QUICK, true);
        }
        if (type == RENDER_QUICK)
            return;
    }
    m_bSameAsLastSample = 0;
    // Also a Full or final request that waited behind a preview.
    std::optional<FinalRenderScope> finalRender;
    if (type == RENDER_FULL || type == RENDER_FINAL)
        finalRender.emplace(*this);
    PrepareWorkingCopies(type);
    if (updateData)
        UpdateData(true);
    SetEngineInputs();
    RunToneMapping(type);
    m_preview.SetProgress(0);
    emit RenderFinished(type);
}

void CToneMapDlg::Refresh()
{
    // A changed look is worth a sample, as after a render.
    m_bSameAsLastSample = 0;
    if (IsRendering()) {
        m_bRefreshPending = true;
        return;
    }
    SetEngineInputs();
    BeginWaitCursor();
    RefreshPostProcessing();
    EndWaitCursor();
}

void CToneMapDlg::ShowFinePreview()
{
    if (!m_result.HasPixels())
        return;
    auto* window = new CFinePreviewWnd;
    CBitmapImage picture;
    if (picture.CopyFrom(m_result) != 0) {
        delete window;
        return;
    }
    RefreshFinePreview(m_result, picture);
    if (!window->Create(this, &picture, QStringLiteral("Fine Preview")))
        delete window;
}

void CToneMapDlg::OpenFullPreview()
{
    const QString path = QString::fromStdString(GetTempFolder() + "temp.jpg");
    if (!SaveResult(path))
        return;
    if (!OpenWithDesktop(path))
        MessageBox("No application!\nThere is no application associated with this type of saved image.", MB_OK);
}

bool CToneMapDlg::OpenWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

