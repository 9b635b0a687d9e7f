#pragma once
// "Light Mask Fine Tuning": edits the light mask's curve, channel, blur and on/off state and
// mirrors the Eye Catching light strength. Every change goes into the engine at once and a
// Quick preview follows 100 ms after the last one.

#include "ui/CurveWnd.h"
#include "ui/GradientBar.h"
#include "ui/SkinDialog.h"

#include <QString>

class CToneMapDlg;

class CLightMaskDlg : public CSkinDialog {
    Q_OBJECT

public:
    explicit CLightMaskDlg(QWidget* parent = nullptr);

    int m_channel = 0;
    double m_blur = 0.0;
    int m_bEnable = 0;
    double m_strength = 0.0;
    float* m_pMaskTable = nullptr;     // not owned
    CToneMapDlg* m_pOwner = nullptr;   // not owned
    int m_bLoadLast = 0;
    QString m_curvePath;
    CGradientBar m_gradient;
    CCurveWnd m_curve;

    // Curve and settings into the engine, then the re-render timer.
    void ApplyToParent();
    // The four preset curves (buttons 1015..1018).
    void ApplyPreset(int buttonId);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void OnTimer(int id) override;
    void OnOK() override;

private:
    void UpdateData(bool saveAndValidate);
    void StoreCurve();
    void OnEnableMask();
};
