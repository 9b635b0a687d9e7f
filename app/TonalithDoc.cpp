/*
 * The document holds the HDR picture m_hdr and the images derived from it: a display bitmap for
 * the view, and reduced copies with 24-bit renderings for the tone and slice panes. Loading reads
 * into the picture through ReadDocumentBeside, rebuilds the histogram and the display, repaints
 * the views and then hands the document to the panes. Saving runs a save dialog and writes
 * Radiance or compressed output depending on the extension. Edits change m_hdr, after which
 * RefreshAfterEdit rebuilds everything and marks the document modified. Changes of path, title and
 * modified state end in NotifyFrame, which reaches the main frame through the application instance
 * whenever one exists.
 */
#include "app/TonalithDoc.h"

#include "app/DocumentRead.h"
#include "app/MainFrame.h"
#include "app/OpenFailure.h"
#include "app/OpenUrl.h"
#include "app/TonalithApp.h"
#include "app/TonalithView.h"
#include "app/UpdatingDataWindow.h"
#include "create/dialog/ResizeHdrDlg.h"
#include "create/dialog/SharpenHdrDlg.h"
#include "create/core/CreateWorkflow.h"
#include "create/dialog/AlignDlg.h"
#include "create/dialog/CreateHdrDlg.h"
#include "create/dialog/CreateWorkflowWindows.h"
#include "platform/base/BracketSaveNames.h"
#include "platform/base/FileFailure.h"
#include "platform/base/MessageBox.h"
#include "platform/base/SafeFileWriter.h"
#include "platform/kit/KitError.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/RepaintingWork.h"
#include "platform/qt/WaitCursor.h"
#include "res/Resource.h"
#include "ui/SaveFileDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <new>

namespace {
// The one place that names the maker's web site.
const char kVersionPageUrl[] = "https://www.halvora-hdr.example/hdri/version30.htm";

// Null when there is no application or it has no frame yet, so every caller tests the result and
// the document can work without a window.
CMainFrame* MainFrame()
{
    CTonalithApp* app = CTonalithApp::Instance();
    return app ? app->GetMainFrame() : nullptr;
}

QString LastChars(const QString& text, int count)
{
    // Lowercased so that extension tests ignore case: "IMG.HDR" with a count of 4 gives ".hdr".
    return text.right(count).toLower();
}

std::string Utf8(const QString& text)
{
    return text.toStdString();
}
}  // namespace

CTonalithDoc::CTonalithDoc() = default;

CTonalithDoc::~CTonalithDoc() = default;

bool CTonalithDoc::IsHdrFileName(const QString& path)
{
    const QString ext = LastChars(path, 4);
    // Four characters cover all three endings. "hdri" is matched without its dot, so "x.HDRI"
    // passes.
    return ext == QLatin1String(".hdr") || ext == QLatin1String("hdri") || ext == QLatin1String(".krv");
}

QString CTonalithDoc::ProposedSaveName(const QString& title)
{
    QString name = title;
    // Cuts at the first space, #, %, ;, / or backslash. The title "Beach sunset" proposes
    // "Beach.hdr", and "Beach" without any of these also gives "Beach.hdr".
    const int cut = name.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
    if (cut >= 0)
        name.truncate(cut);
    return name + QStringLiteral(".hdr");
}

bool CTonalithDoc::OnNewDocument()
{
    // The picture stays: a new document only renames it.
    SetPathName(QString(), false);
    // SetPathName leaves the title alone for an empty path, so the title is set here. Passing
    // false keeps the empty path out of the recent list.
    m_strTitle = QStringLiteral("Untitled");
    m_bModified = false;
    NotifyFrame();
    return true;
}

void CTonalithDoc::OnCloseDocument()
{
    // Only the panes let go of the document; the picture itself is kept.
    if (CMainFrame* frame = MainFrame())
        frame->SetPaneDocument(nullptr);
}

void CTonalithDoc::SetPathName(const QString& path, bool addToRecent)
{
    // The path is stored absolute. An empty path clears the name but keeps the current title, and
    // any path change forgets the merged source.
    m_strPathName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_strMergedSource.clear();
    if (!m_strPathName.isEmpty())
        m_strTitle = QFileInfo(m_strPathName).fileName();
    // Only a non-empty path reaches the recent-file list, and only when the caller asks for it.
    if (addToRecent && !m_strPathName.isEmpty())
        if (CTonalithApp* app = CTonalithApp::Instance())
            app->AddToRecentFileList(m_strPathName);
    NotifyFrame();
}

void CTonalithDoc::SetModifiedFlag(bool modified)
{
    m_bModified = modified;
    NotifyFrame();
}

void CTonalithDoc::UpdateAllViews()
{
    // Each view updates first, then the frame refreshes its own state.
    for (CTonalithView* view : m_views)
        view->OnUpdate();
    NotifyFrame();
}

void CTonalithDoc::NotifyFrame()
{
    if (CMainFrame* frame = MainFrame())
        frame->OnDocumentChanged();
}

bool CTonalithDoc::SaveModified()
{
    if (!m_bModified)
        return true;
    // An unsaved document is named by its title in the question.
    const QString name = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
    switch (AfxMessageBox(Utf8(QStringLiteral("Save changes to %1?").arg(name)), MB_YESNOCANCEL | MB_ICONWARNING)) {
    // Cancel stops the caller. Yes returns true only if the save actually went through, so a
    // cancelled save dialog stops the caller too. Any other answer, such as No, goes on without
    // saving.
    case IDCANCEL:
        return false;
    case IDYES:
        return DoSave(m_strPathName, true);
    default:
        return true;
    }
}

// ---- Load and save ----

void CTonalithDoc::EmptyDerivedImages()
{
    // The pane copies go first, then the display bitmap. Callers rebuild it with RebuildDisplay.
    EmptyPaneCopies();
    m_displayDib.Free();
}

void CTonalithDoc::EmptyPaneCopies()
{
    // Both the reduced HDR copies and their renderings go, so the previews have nothing to draw
    // until ResizePreviews runs again.
    m_toneCopy.Clear();
    m_toneImage.Free();
    m_sliceCopy.Clear();
    m_sliceImage.Free();
}

bool CTonalithDoc::ReadIntoImage(const QString& path)
{
    // The file is read beside the window into a picture of its own, so a bad file or Cancel
    // keeps the current picture. What the readers would say is held back and said once, naming
    // the file; Cancel says nothing.
    const DocumentReadOutcome outcome = ReadDocumentBeside(path, m_hdr);
    if (outcome == DocumentReadOutcome::kRead)
        return true;
    if (outcome == DocumentReadOutcome::kCancelled)
        return false;
    // The kind of failure comes from the file system. Out of memory is reported only when the file
    // itself is readable; an unreadable file is reported as unreadable whatever the reader said.
    OpenFailure failure = UnopenedFileFailure(path);
    if (failure == OpenFailure::NotHdr && outcome == DocumentReadOutcome::kOutOfMemory)
        failure = OpenFailure::OutOfMemory;
    AfxMessageBox(Utf8(OpenFailureMessage(failure, path)));
    return false;
}

bool CTonalithDoc::LoadHdrDocument(const QString& path)
{
    // Panes that already show this document are not rebuilt from the old picture first.
    if (CMainFrame* frame = MainFrame(); frame && frame->GetPaneDocument() != this)
        AttachToPanes();
    // The name is checked here as well, because a reload reaches this method without passing
    // through OpenDocumentFile.
    if (!IsHdrFileName(path)) {
        AfxMessageBox(Utf8(OpenFailureMessage(UnopenedFileFailure(path), path)));
        return false;
    }
    if (!ReadIntoImage(path))
        return false;
    {
        // The display of a big picture takes a while too: the windows repaint meanwhile.
        const CRepaintingWork work;
        // Runs only after a successful read, since the bracket list and the derived images belong
        // to the old picture.
        m_bracketPictures.clear();
        EmptyDerivedImages();
        m_hdr.ComputeHistogram(255, m_hdr.DisplayHistogramStep());
        try {
            RebuildDisplay(0.0f);
        } catch (const std::bad_alloc&) {
            // Out of memory leaves the view without a display bitmap, but the load still counts as
            // done.
            m_displayDib.Free();
            AfxMessageBox("Not enough memory");
        }
    }
    // The picture first; the panes' reduced copies follow once it is on the screen.
    UpdateAllViews();
    // Deferred so that the panes' reduced copies are made after the picture has been painted.
    if (CMainFrame* frame = MainFrame())
        frame->SetPaneDocumentAfterPaint(this);
    return true;
}

bool CTonalithDoc::WritePreviewBeside(const QString& krvPath)
{
    // Without a tone rendering there is no preview to write, and that counts as success.
    if (!m_toneImage.HasPixels())
        return true;
    QString previewPath = krvPath;
    // The last character becomes 'p': "shot.krv" gets its preview in "shot.krp". A zero result
    // from Save is success.
    previewPath[previewPath.size() - 1] = QLatin1Char('p');
    return m_toneImage.Save(Utf8(previewPath), IMAGE_PNG) == 0;
}

bool CTonalithDoc::SaveHdrDocument(const QString& path)
{
    // Refused before anything is written.
    if (IsWriteProtected(Utf8(path))) {
        AfxMessageBox("Read-Only file!\nThe existing file is read only and it can't be overwritten.", MB_OK);
        return false;
    }
    CWaitCursor wait;
    const std::string file = Utf8(path);
    // Any path not ending in "krv", ignoring case, is written as Radiance, so both "x.hdr" and
    // "x.hdri" go that way.
    if (LastChars(path, 3) != QLatin1String("krv")) {
        // The Radiance writer says why it failed.
        if (m_hdr.WriteRadiance(file) != 0)
            return false;
    } else {
        if (!m_hdr.WriteKrv(file)) {
            AfxMessageBox(WithFileFailure("Can't save the file"));
            return false;
        }
        // A failed preview only warns. The main file is already written, so the save still
        // succeeds.
        if (!WritePreviewBeside(path))
            AfxMessageBox(WithFileFailure("Can't save the preview file"));
    }
    // Reached only after a successful write: the tone pane preview and then the views are
    // refreshed.
    UpdatePanesAndViews();
    return true;
}

QString CTonalithDoc::RunSaveDialog(const SaveDialogRequest& request)
{
    const QString hdrFilter = QStringLiteral("Radiance HDR file (*.hdr)");
    const QString krvFilter = QStringLiteral("KORVA Compresed file (*.krv)");
    // The filter for the proposed file's type is listed first.
    const QStringList filters = request.krv ? QStringList{krvFilter, hdrFilter} : QStringList{hdrFilter, krvFilter};
    CSaveFileDialog dialog(MainFrame(), QStringLiteral("Save HDR image"), request.folder);
    dialog.setNameFilters(filters);
    dialog.SetSourcePictures(m_bracketPictures);
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Empty on Cancel. Otherwise the result is whatever path CSaveFileDialog settled on.
    return dialog.FinalPath();
}

// The path argument is ignored; the name always comes from the document itself.
bool CTonalithDoc::DoSave(const QString& /*path*/, bool replace)
{
    if (!m_hdr.HasData()) {
        AfxMessageBox("The HDR Image is empty.\nYou didn't yet create the HDR image!");
        return false;
    }
    // The proposed name is the current file's name. For an unsaved document with replace set, it
    // is made from the title, so "Beach sunset" becomes "Beach.hdr". Only the file part is kept.
    QString name = m_strPathName;
    if (replace && name.isEmpty())
        name = ProposedSaveName(m_strTitle);
    name = QFileInfo(name).fileName();

    SaveDialogRequest request;
    request.fileName = name;
    // The compressed filter is offered first only for a name ending in lowercase ".krv".
    request.krv = name.endsWith(QLatin1String(".krv"));
    CTonalithApp* app = CTonalithApp::Instance();
    // Save type 1 with a folder set fixes the folder. Otherwise the last output folder from the
    // profile is used, and it is updated after the dialog.
    const bool fixedFolder = app && app->m_nSaveType == 1 && !app->m_strSavePath.isEmpty();
    request.folder = fixedFolder ? app->m_strSavePath
                                 : CProfile::GetProfileString(ProfileKeys::kDocument, ProfileKeys::kOutPath);
    // Whatever folder it lands in: reopened later without its bracket, the HDR image's own name
    // is what Process proposes, beside the photographs too.
    request.fileName =
        QString::fromStdString(FileNameClearOfEverySource(request.fileName.toStdString(), m_bracketPictures));
    const QString chosen = RunSaveDialog(request);
    if (chosen.isEmpty())
        return false;
    // A fixed folder never overwrites the remembered output folder.
    if (!fixedFolder)
        CProfile::WriteProfileString(ProfileKeys::kDocument, ProfileKeys::kOutPath, QFileInfo(chosen).absolutePath());

    CWaitCursor wait;
    if (!OnSaveDocument(chosen))
        return false;  // still modified, the old file untouched
    // The flag is cleared before SetPathName, whose NotifyFrame then shows both changes together.
    // SetPathName also forgets the merged source.
    m_bModified = false;
    SetPathName(chosen);
    return true;
}

// ---- Derived images ----

void CTonalithDoc::RebuildDisplay(float rangeExtension)
{
    // With no picture, the existing display is left as it is.
    if (m_hdr.GetWidth() <= 0 || m_hdr.GetHeight() <= 0)
        return;
    CWaitCursor wait;
    // Made apart and swapped in: the view paints during the work, and shows the old picture
    // until the new one is whole, never an empty one.
    CDisplayDib next;
    next.Create(m_hdr.GetWidth(), m_hdr.GetHeight());
    // Pixels are converted only into a bitmap whose creation succeeded.
    if (next.IsValid())
        m_hdr.ToDisplayDib(next.GetBits(), m_hdr.GetWidth(), m_hdr.GetHeight(), rangeExtension);
    // The new bitmap replaces the old one in one step, and the old one goes with next when the
    // method ends.
    m_displayDib.Swap(next);
}

void CTonalithDoc::ResizePreviews(int width, int height)
{
    // Sizes of zero or below are ignored, as is an empty picture.
    if (!m_hdr.HasData() || width <= 0 || height <= 0)
        return;
    CWaitCursor wait;
    // One resample serves both: the tone rendering sets its own display range.
    m_sliceCopy.ResampleFrom(m_hdr, width, height);
    m_toneCopy.CopyFrom(m_sliceCopy);
}

namespace {
bool EnsureRgb24(CBitmapImage& image, int width, int height)
{
    // An existing 24-bit image of the right size is reused. Otherwise it is recreated, and a
    // non-zero Create result means failure.
    if (image.HasPixels() && image.GetWidth() == width && image.GetHeight() == height && image.GetBits() == 24)
        return true;
    return image.Create(width, height, 24) == 0;
}
}  // namespace

void CTonalithDoc::RenderSlicePreview(float evShift)
{
    // Does nothing without a slice copy from ResizePreviews, or when the 24-bit target cannot be
    // made.
    if (!m_sliceCopy.HasData() || !EnsureRgb24(m_sliceImage, m_sliceCopy.GetWidth(), m_sliceCopy.GetHeight()))
        return;
    m_sliceCopy.ToDisplayRgb(m_sliceImage.GetPixels(), m_sliceCopy.GetWidth(), m_sliceCopy.GetHeight(), evShift);
    // The views repaint only when a frame exists, so the rendering also works with no window.
    if (MainFrame())
        UpdateAllViews();
}

void CTonalithDoc::RenderTonePreview(double exposure, double gamma, const std::uint8_t* curve)
{
    // A null curve is refused before any work. Unlike the slice preview, nothing is repainted
    // here.
    if (!m_toneCopy.HasData() || !curve || !EnsureRgb24(m_toneImage, m_toneCopy.GetWidth(), m_toneCopy.GetHeight()))
        return;
    m_toneCopy.ToDisplayExponential(m_toneImage.GetPixels(), m_toneCopy.GetWidth(), m_toneCopy.GetHeight(),
                                    float(exposure), float(gamma), curve);
}

void CTonalithDoc::RebuildHistogramAndDisplay(CUpdatingDataWindow* progress)
{
    // The display stays until its successor replaces it.
    EmptyPaneCopies();
    // With no picture, the display is freed as well and no stage is reported.
    if (!m_hdr.HasData()) {
        m_displayDib.Free();
        return;
    }
    m_hdr.ComputeHistogram(255, m_hdr.DisplayHistogramStep());
    // Each finished stage is reported to the progress window when there is one: first the
    // histogram, then the display.
    if (progress)
        progress->EndStage();
    RebuildDisplay(0.0f);
    if (progress)
        progress->EndStage();
}

void CTonalithDoc::RefreshAfterEdit()
{
    // Rebuilding a big picture's display and the panes' copies takes seconds: the windows
    // repaint meanwhile, and what the user does waits for the end.
    const CRepaintingWork work;
    // No progress window is used here; CRepaintingWork keeps the windows repainting instead.
    RebuildHistogramAndDisplay(nullptr);
    if (CMainFrame* frame = MainFrame())
        frame->SetPaneDocument(this);
    // The panes get the document again before it is marked modified and the views repaint.
    SetModifiedFlag(true);
    UpdateAllViews();
}

void CTonalithDoc::RefreshWithProgress()
{
    // The main window is the owner whichever window asked (the Tone Mapping dialog asks as it
    // goes): it is the one that must wait.
    CUpdatingDataWindow progress(MainFrame(), m_hdr.GetPixelCount(), m_hdr.GetPixelCount() / std::size_t(m_hdr.DisplayHistogramStep()));
    // Taken before the rebuild. Without a picture, the panes and views are left alone and the
    // progress window just closes.
    const bool hadPicture = m_hdr.GetWidth() > 0 && m_hdr.GetHeight() > 0;
    RebuildHistogramAndDisplay(&progress);
    if (hadPicture) {
        // The view needs its display; Cancel spares the wait for the panes' reduced copies,
        // which are made once the new picture is on the screen.
        if (CMainFrame* frame = MainFrame()) {
            // After Cancel, the reduced copies wait until the new picture has been painted;
            // otherwise they are made now, inside the progress.
            if (progress.CancelAsked())
                frame->SetPaneDocumentAfterPaint(this);
            else
                frame->SetPaneDocument(this);
        }
        // The third stage ends once the panes are handled.
        progress.EndStage();
        UpdateAllViews();
    }
    progress.Close();
}

void CTonalithDoc::UpdatePanesAndViews()
{
    // The tone pane preview is refreshed first, then the views.
    if (CMainFrame* frame = MainFrame())
        frame->RefreshTonePreview();
    UpdateAllViews();
}

void CTonalithDoc::CenterView(double fx, double fy)
{
    // Only the first view is centred.
    if (CTonalithView* view = GetFirstView())
        view->CenterOn(fx, fy);
}

void CTonalithDoc::AttachToPanes()
{
    if (CMainFrame* frame = MainFrame())
        frame->SetPaneDocument(this);
}

void CTonalithDoc::ShowHelpPage(const QString& page)
{
    if (CTonalithApp* app = CTonalithApp::Instance())
        app->ShowHelpPage(page);
}

// ---- Create New HDRI ----

void CTonalithDoc::ClearForCreate()
{
    // The picture and everything derived from it are dropped before the panes, navigator and view
    // are told, so none of them shows old data.
    m_hdr.Clear();
    EmptyDerivedImages();
    m_bracketPictures.clear();
    if (CMainFrame* frame = MainFrame()) {
        frame->SetPaneDocument(this);
        frame->UpdateNavigator();
    }
    if (CTonalithView* view = GetFirstView())
        view->ResetScrollRange();
    UpdateAllViews();
    // Nothing enters the recent-file list before a save.
    SetPathName(QString(), false);
    // SetPathName keeps the title for an empty path, so the title is reset here.
    m_strTitle = QStringLiteral("Untitled");
    SetModifiedFlag(false);
}

int CTonalithDoc::RunCreateDialog(CCreateHdrDlg& dialog) { return dialog.DoModal(); }

bool CTonalithDoc::RunAlignFiles(AlignStepContext& context)
{
    // The dialog works on the context's tables in place through pointers. The context belongs to
    // the caller and outlives DoModal.
    CAlignDlg dialog(MainFrame());
    dialog.m_nWeighting = context.weighting;
    dialog.m_nResponse = context.response;
    dialog.m_pWeightingTable = &context.weightingTable;
    dialog.m_pResponseTable = &context.responseTable;
    dialog.m_showHelpPage = [this](const QString& page) { ShowHelpPage(page); };
    // The step returns false if SetSources refuses the sources, in which case the dialog never
    // shows, or if the dialog is not closed with OK.
    if (!dialog.SetSources(&context.sources) || dialog.DoModal() != IDOK)
        return false;
    // HDR Options may have changed the choices; the merge takes them from the dialog.
    context.weighting = dialog.m_nWeighting;
    context.response = dialog.m_nResponse;
    return true;
}

void CTonalithDoc::ShowCreatedImage(bool merged, const QString& firstPath)
{
    const CRepaintingWork work;
    // A merge made its display while its progress window was up; any other picture needs one.
    if (m_displayDib.GetWidth() != m_hdr.GetWidth() || m_displayDib.GetHeight() != m_hdr.GetHeight())
        RebuildDisplay(0.0f);
    // The panes are given the document whatever the outcome.
    if (CMainFrame* frame = MainFrame())
        frame->SetPaneDocument(this);
    // Only a merge that produced data renames the document and marks it modified; any other
    // outcome keeps the current title.
    if (merged && m_hdr.HasData()) {
        // An unsaved, modified document named after its first picture: Save proposes "<name>.hdr".
        m_strTitle = QFileInfo(firstPath).completeBaseName();
        // A first path with no base name, such as an empty one, falls back to "Untitled".
        if (m_strTitle.isEmpty())
            m_strTitle = QStringLiteral("Untitled");
        SetModifiedFlag(true);
    }
    UpdateAllViews();
    // The create flow always ends on index.htm in the help pane.
    ShowHelpPage(QStringLiteral("index.htm"));
}

void CTonalithDoc::OnCreateNewHdri()
{
    // The panes are attached before the question, so they show this document even if the answer is
    // No. Only an existing picture needs the confirmation.
    AttachToPanes();
    if (m_hdr.HasData() &&
        AfxMessageBox("Create new HDR file?\nYou will need to specify few images taken with different EV to be merged "
                      "into new HDR file.\n\nThis operation will clear the current HDRI file.",
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        ShowHelpPage(QStringLiteral("index.htm"));
        return;
    }
    // Cleared before the dialog, so cancelling it leaves an empty Untitled document.
    ClearForCreate();
    ShowHelpPage(QStringLiteral("create2.htm"));

    const auto showHelp = [this](const QString& page) { ShowHelpPage(page); };
    CCreateHdrDlg dialog(MainFrame());
    dialog.m_showHelpPage = showHelp;
    // Cancel, or no pictures chosen, ends the flow with the document already cleared.
    if (RunCreateDialog(dialog) != IDOK || dialog.m_nCount < 1) {
        ShowHelpPage(QStringLiteral("index.htm"));
        return;
    }
    CreateRequest request;
    // Paths are converted to the file system's encoding with QFile::encodeName.
    for (const QString& path : dialog.m_paths)
        request.paths.push_back(QFile::encodeName(path).toStdString());
    // Kept as the bracket, so the save dialog and FileNameClearOfEverySource can see the source
    // pictures.
    m_bracketPictures = request.paths;
    request.evs = dialog.m_evs;
    request.align = dialog.m_bAlign;
    request.singleImage = dialog.m_bSingleImage;
    // Weighting and response start from the stored settings; the align step may change them.
    request.weighting = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kSharper, 0);
    request.response = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kResponse, 0);

    CCreateWorkflowWindows windows(showHelp);
    CCreateWorkflow workflow(windows);
    // The workflow calls back into the document for its pseudo-HDR, align and display steps, so
    // those steps work on this document's state.
    workflow.m_pseudoHdrStep = [this](SourceExposure& record, const std::string& savePath) {
        RunPseudoHdrToneMapping(record, savePath);
    };
    workflow.m_alignStep = [this](AlignStepContext& context) { return RunAlignFiles(context); };
    workflow.m_mapForDisplay = [this] { RebuildDisplay(0.0f); };
    const CreateResult result = workflow.Run(request, m_hdr);
    // After a failed or cancelled load, no image is shown and the document stays cleared and
    // Untitled.
    if (result.outcome == CreateOutcome::LoadFailed || result.outcome == CreateOutcome::LoadCancelled)
        return;  // the document stays cleared
    // value(0) gives an empty string when the list is empty.
    ShowCreatedImage(result.outcome == CreateOutcome::Merged, dialog.m_paths.value(0));
    // Set after ShowCreatedImage; any later SetPathName clears it again.
    if (result.outcome == CreateOutcome::Merged && m_hdr.HasData())
        m_strMergedSource = QFileInfo(dialog.m_paths.value(0)).absoluteFilePath();
}

// ---- Commands ----

void CTonalithDoc::OnReloadFile()
{
    // Only a named file that still exists is reloaded; otherwise nothing happens.
    if (!m_strPathName.isEmpty() && QFileInfo::exists(m_strPathName))
        LoadHdrDocument(m_strPathName);
}

void CTonalithDoc::OnCheckNewVersion()
{
    // OpenUrl returns 0 on refusal and a value above 32 on success, so 32 or less means no browser
    // took the page.
    if (OpenVersionPage(QString::fromLatin1(kVersionPageUrl)) <= 32)
        AfxMessageBox("No web browser!\nThere is no web browser to open the page\n" + std::string(kVersionPageUrl), MB_OK);
}

unsigned CTonalithDoc::OpenVersionPage(const QString& url)
{
    return OpenUrl(url);
}

void CTonalithDoc::OnResizeHdr()
{
    if (!m_hdr.HasData())
        return;
    CResizeHdrDlg dialog(m_hdr.GetWidth(), m_hdr.GetHeight());
    if (dialog.DoModal() != IDOK)
        return;
    {
        // The work object ends at the closing brace, before any refresh.
        const CRepaintingWork work;
        m_hdr.Resize(dialog.m_nWidth, dialog.m_nHeight, dialog.m_nInterpolation == 1);
    }
    // Out of memory the image keeps its size and nothing was edited.
    if (m_hdr.GetWidth() == dialog.m_nWidth && m_hdr.GetHeight() == dialog.m_nHeight)
        RefreshAfterEdit();
}

void CTonalithDoc::OnSharpenHdr()
{
    if (!m_hdr.HasData())
        return;
    CSharpenHdrDlg dialog;
    // The dialog reaches the picture through this pointer. The document is refreshed only after
    // OK, and only when ApplyToPicture reports success.
    dialog.m_pHdr = &m_hdr;
    if (dialog.DoModal() == IDOK && dialog.ApplyToPicture())
        RefreshAfterEdit();
}

bool CTonalithDoc::OnCommand(int id)
{
    switch (id) {
    case ID_RELOAD_FILE:
        OnReloadFile();
        return true;
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        // Save and Save As behave the same: both always run the save dialog.
        DoSave(QString(), true);
        return true;
    case ID_CHECK_NEW_VERSION:
        OnCheckNewVersion();
        return true;
    case ID_TONEMAP_HDR:
        OnToneMapHdr();
        return true;
    case ID_RESIZE_HDR:
        OnResizeHdr();
        return true;
    case ID_SHARPEN_HDR:
        OnSharpenHdr();
        return true;
    case ID_CREATE_NEW_HDRI:
        OnCreateNewHdri();
        return true;
    case ID_VIEW_BATCH:
        OnViewBatch();
        return true;
    default:
        return false;
    }
}

std::optional<bool> CTonalithDoc::IsCommandEnabled(int id) const
{
    switch (id) {
    // With no file there is nothing to reload: greyed, so the item never does nothing.
    case ID_RELOAD_FILE: return !m_strPathName.isEmpty();
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_CHECK_NEW_VERSION:
    case ID_CREATE_NEW_HDRI:
    case ID_VIEW_BATCH:
        return true;
    // Tone mapping, resize and sharpen need a picture with data.
    case ID_TONEMAP_HDR:
    case ID_RESIZE_HDR:
    case ID_SHARPEN_HDR:
        return m_hdr.HasData();
    default:
        // Unknown IDs are left to other command targets.
        return std::nullopt;
    }
}
