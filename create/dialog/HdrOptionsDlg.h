#pragma once
// "HDR Options": how the merge weights the exposures and which inverted camera response it
// applies, with custom curves drawn in two curve editors, a weighting curve kept between runs
// and in profiles, and a small merged and tone-mapped preview of the quick copies.

#include "image/HdrImage.h"
#include "image/SourceExposure.h"
#include "ui/CaptionStatic.h"
#include "ui/CurveWnd.h"
#include "ui/GradientBar.h"
#include "ui/SkinDialog.h"
#include "ui/ThumbnailStatic.h"

#include <QString>

#include <vector>

class CHdrOptionsDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CHdrOptionsDlg(QWidget* parent = nullptr);
    ~CHdrOptionsDlg() override;

    // Set by the caller before DoModal.
    int m_nWeighting = -1;  // 0 smoother, 1 sharper, 2 custom
    int m_nResponse = -1;   // 0 normal camera, 1 ideal camera, 2 custom
    std::vector<float>* m_pWeightingTable = nullptr;
    std::vector<float>* m_pResponseTable = nullptr;
    bool m_b16Bit = false;
    const SourceExposureList* m_pSources = nullptr;  // quick copies; null: no preview

    bool m_bAutoUpdate = true;
    double m_dGamma = 0.0;
    CHdrImage m_merged;
    CThumbnailStatic m_preview;
    CCurveWnd m_curveWeighting;
    CCurveWnd m_curveResponse;
    CGradientBar m_barWeighting;
    CGradientBar m_barResponse;
    CCaptionStatic m_captions[5];
    QString m_strWeightingFile;
    QString m_strResponseFile;

    void OnCalculatePreview();
    void OnWeightingType();
    void OnResponseType();
    void OnLoadProfile();
    void OnSaveProfile();
    void OnOK() override;
    // The custom curves sampled into the caller's tables, for the choices that are Custom.
    void SampleCustomTables();
    // Reads a curve file into the editor; a file there that fails keeps the curve and says so.
    bool LoadCurveFile(CCurveWnd& curve, const QString& path, const QString& fallbackNote);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;

private:
    // The controls into the members; false when the gamma is not a number.
    bool ReadControls();
    void WriteControls();
    void SetUpCurves();
    void ShowNote(const QString& text);
    int CheckedRadio(const int (&ids)[3]) const;
};
