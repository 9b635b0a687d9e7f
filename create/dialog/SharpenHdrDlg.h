#pragma once
// "Sharpen HDR": an unsharp mask of the document's HDR image with Amount and Radius, shown on
// a 1:1 crop that two sliders pan. OK closes with the typed settings; ApplyToPicture then
// sharpens the whole image and stores them. Cancel changes nothing. Use:
//     CSharpenHdrDlg dialog;
//     dialog.m_pHdr = &image;  // never owned
//     if (dialog.DoModal() == IDOK && dialog.ApplyToPicture())
//         ... the image has been sharpened: refresh what shows it.

#include "create/core/SharpenHdrEngine.h"
#include "image/HdrImage.h"
#include "ui/SkinDialog.h"
#include "ui/ThumbnailStatic.h"

class CSharpenHdrDlg : public CSkinDialog, public CSharpenHdrEngine {
    Q_OBJECT

public:
    explicit CSharpenHdrDlg(QWidget* parent = nullptr);
    ~CSharpenHdrDlg() override;

    void SetupControls();
    void CropPreview();
    using CSharpenHdrEngine::SharpenHdr;
    // With the typed Amount and Radius; false when a field holds no number (the dialog said
    // so) or memory ran out.
    bool SharpenHdr(CHdrImage* image);
    // Reads Amount and Radius from their fields, limited to the sliders' ranges.
    bool ReadControls();
    // After OK: sharpens m_pHdr with the settings read, as long work; false when memory ran out.
    bool ApplyToPicture();

    double m_dAmount = CSharpenHdrEngine::kDefaultAmount;
    double m_dRadius = CSharpenHdrEngine::kDefaultRadiusTenths / 10.0;
    CHdrImage* m_pHdr = nullptr;
    CHdrImage m_crop;
    CThumbnailStatic m_preview;
    int m_nPanX = 0;
    int m_nPanY = 0;

protected:
    bool OnInitDialog() override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void OnOK() override;

private:
    QSize PreviewSize() const;
    void SetupPanSlider(int id, int imageSize, int viewSize, int pan);
    // The pan position a slider stands for; the centred place when the image is too small.
    int PanFromSlider(int id, int imageSize, int viewSize) const;
    // Crop, optionally sharpen, tone-map into the preview and repaint it.
    void RefreshPreview(bool sharpened);
    void StoreSettings() const;
};
