#pragma once
// The program's one document: the current HDR image, the display bitmap the view paints, the
// reduced copies and renderings of the File Properties pane, and the visible rectangle the
// view reports. Opens, saves and reloads ".hdr"/".hdri"/".krv" files.

#include "app/CommandTarget.h"
#include "image/BitmapImage.h"
#include "image/DisplayDib.h"
#include "image/HdrImage.h"
#include "platform/qt/WinTypes.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class CCreateHdrDlg;
struct AlignStepContext;
class CTonalithView;
class CUpdatingDataWindow;
struct SourceExposure;

class CTonalithDoc : public CCmdTarget {
public:
    CTonalithDoc();
    ~CTonalithDoc() override;

    // Framework side: path name, title, modified flag, views.
    bool OnNewDocument();
    bool OnOpenDocument(const QString& path) { return LoadHdrDocument(path); }
    bool OnSaveDocument(const QString& path) { return SaveHdrDocument(path); }
    // Shows the Save dialog; the path argument is never used, every save asks.
    bool DoSave(const QString& path, bool replace);
    void OnCloseDocument();
    // Asks to save a modified document; false when the user cancelled or the save failed.
    bool SaveModified();

    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path, bool addToRecent = true);
    const QString& GetTitle() const { return m_strTitle; }
    // Where the Tone Mapping dialog's save names start (Process's folder and name, a new batch
    // set's name, each without the extension): the document's file, or after a merge, before
    // any save, the first source picture. The recent-file list and Save never see the latter.
    QString SaveNameSource() const { return m_strPathName.isEmpty() ? m_strMergedSource : m_strPathName; }
    // The photographs of the last Create New HDRI, until another picture is loaded or created.
    const std::vector<std::string>& BracketPictures() const { return m_bracketPictures; }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true);
    void AddView(CTonalithView* view) { m_views.push_back(view); }
    CTonalithView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    void UpdateAllViews();

    bool LoadHdrDocument(const QString& path);
    bool SaveHdrDocument(const QString& path);
    void RebuildDisplay(float rangeExtension);
    void ResizePreviews(int width, int height);
    void RenderSlicePreview(float evShift);
    void RenderTonePreview(double exposure, double gamma, const std::uint8_t* curve);
    void RefreshAfterEdit();
    void RefreshWithProgress();
    void UpdatePanesAndViews();
    void CenterView(double fx, double fy);
    void AttachToPanes();
    void ShowHelpPage(const QString& page);

    // Create New HDRI: the create dialog, loading, the route and the merge into this document.
    void OnCreateNewHdri();
    // Image -> View Batch: the Tone Mapping dialog with the batch list, over the picture or
    // over an empty black one when there is none.
    void OnViewBatch();
    // The picture is now a batch set's source: untitled and modified, so Save asks for a name.
    void AdoptBatchSetPicture();

    bool OnCommand(int id) override;
    std::optional<bool> IsCommandEnabled(int id) const override;

    CRect m_rcVisible;
    CDisplayDib m_displayDib;
    CHdrImage m_hdr;
    CHdrImage m_toneCopy;
    CBitmapImage m_toneImage;
    CHdrImage m_sliceCopy;
    CBitmapImage m_sliceImage;

    static bool IsHdrFileName(const QString& path);
    // The name the Save dialog proposes for an unsaved document: the title cut at the first
    // of space, '#', '%', ';', '/', '\' with ".hdr" added.
    static QString ProposedSaveName(const QString& title);

protected:
    struct SaveDialogRequest {
        QString folder;
        QString fileName;
        bool krv = false;
    };
    // The chosen path, empty when cancelled. Tests replace the dialog.
    virtual QString RunSaveDialog(const SaveDialogRequest& request);
    // The create dialog's modal run; tests fill it instead.
    virtual int RunCreateDialog(CCreateHdrDlg& dialog);
    // The pseudo-HDR route: the one picture in the Tone Mapping dialog, whose save names start
    // from savePath. The picture's pixels stay the record's.
    virtual void RunPseudoHdrToneMapping(SourceExposure& record, const std::string& savePath);
    // OpenUrl of the version page: above 32 when a browser took it. Tests replace it.
    virtual unsigned OpenVersionPage(const QString& url);
    // The align route: the Align Files dialog on the loaded pictures; false when cancelled.
    // It may pick other merge choices and fill the custom curve tables.
    virtual bool RunAlignFiles(AlignStepContext& context);

private:
    void OnReloadFile();
    void OnCheckNewVersion();
    // Image -> Tone Map HDR Image: the Tone Mapping dialog on the document's picture.
    void OnToneMapHdr();
    void OnResizeHdr();
    void OnSharpenHdr();
    void EmptyDerivedImages();
    void EmptyPaneCopies();
    // The derived images emptied, then the histogram and the display made again; the progress
    // window, when there is one, ends a stage as each is done.
    void RebuildHistogramAndDisplay(CUpdatingDataWindow* progress);
    bool ReadIntoImage(const QString& path);
    bool WritePreviewBeside(const QString& krvPath);
    void NotifyFrame();
    void ClearForCreate();
    void ShowCreatedImage(bool merged, const QString& firstPath);

    QString m_strPathName;
    // The first source picture of the merge that made the unsaved picture; empty otherwise.
    QString m_strMergedSource;
    std::vector<std::string> m_bracketPictures;
    QString m_strTitle;
    bool m_bModified = false;
    std::vector<CTonalithView*> m_views;
};
