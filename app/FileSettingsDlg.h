#pragma once
// The "File Properties" pane: two small renderings of the document's HDR image. "HDRI Preview"
// shows it with a slice EV shift and frames the part the view shows (dragging there pans the
// view); "Simple Tone Mapping" shows it with exposure, gamma and an offset curve. Below them the
// exposure and gamma of the file's header. Holds the document the frame hands it (never owned).

#include "app/DocumentNavigator.h"
#include "ui/CaptionStatic.h"
#include "ui/CurveWnd.h"
#include "ui/ImagePreviewStatic.h"
#include "ui/SkinDialog.h"

#include <QPlainTextEdit>
#include <QSize>

class CTonalithDoc;

class CFileSettingsDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CFileSettingsDlg(QWidget* parent = nullptr);
    ~CFileSettingsDlg() override;

    // Keeps the document and rebuilds the pane from it (only stores it before the first show).
    void SetDocument(CTonalithDoc* document);
    CTonalithDoc* GetDocument() const { return m_pDocument; }
    void Refresh();
    // Shows the document's tone rendering.
    void RefreshTonePreview();
    // Frames the view's visible part on the HDRI Preview and repaints it at once.
    void UpdateNavigator();

    // The picture's aspect fitted into pw x ph: full width, or full height when too tall; at
    // least 1 x 1.
    static QSize PreviewSize(int pw, int ph, int width, int height);
    // The slice slider's position (0..256) as the display-range stretch: +1 at 0, -1 at 256.
    static float SliceStretch(int position);

    CImagePreviewStatic m_slicePreview;
    CImagePreviewStatic m_tonePreview;
    CCurveWnd m_curve;
    CCaptionStatic m_captionPreview;
    CCaptionStatic m_captionTone;
    CCaptionStatic m_captionInfo;
    QPlainTextEdit m_info;

    static constexpr int kSliceMiddle = 128;

protected:
    bool OnInitDialog() override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    // Enter and Escape inside a pane must not end it.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void SetUpInfoEdit();
    void ShowImage();
    void ShowNoImage();
    void ShowSlicePreview();
    void RenderSlice();
    void RenderToneFromSliders();

    CTonalithDoc* m_pDocument = nullptr;
    CDocumentNavigator m_navigator;
};
