#pragma once
// "Wavelet Noise Reduction": a square crop of the source at full size, plain or tone-mapped
// by the dialog's engine ("Simulate T-M"), noise-reduced with the chosen amount and, on
// request, split diagonally into before and after. OK stores the amount in the engine.

#include "image/BitmapImage.h"
#include "ui/CaptionStatic.h"
#include "ui/SkinDialog.h"
#include "ui/ThumbnailStatic.h"

class CToneMapDlg;

class CNoiseReductionDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CNoiseReductionDlg(QWidget* parent = nullptr);

    double m_amount = 0.0;
    int m_bSimulate = 0;
    int m_bCompare = 0;
    CToneMapDlg* m_pOwner = nullptr;  // not owned
    CCaptionStatic m_caption;
    CThumbnailStatic m_preview;
    CBitmapImage m_crop;
    int m_sourceWidth = 100;
    int m_sourceHeight = 100;

    void RenderCrop();
    void RenderSimulation();
    void RenderDenoisePreview();
    // The crop again, tone-mapped when "Simulate T-M" is on, then denoised.
    void RenderView();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void OnOK() override;

private:
    void UpdateData(bool saveAndValidate);
    int CropSide() const { return m_preview.width(); }
    bool HasHdrSource() const;
    void SimulatePicture8();
    void SimulatePicture16();
    void SimulateHdr();
    void RunPseudoOperator(std::uint8_t* rgb, int width, int height);
    void OnViewSwitch(bool writeCompare);
    void SetUpPanSlider(int sliderId, int sourceSide, int offset);
};
