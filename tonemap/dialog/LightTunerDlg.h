#pragma once
// The "Light Tuner" panel: the dramatic light's radius (up) and strength (across) on the
// shaded picker, three coverage presets, and a preview that imitates the operator's local
// equalisation on a picture rendered without the light. The engine changes only on Apply.

#include "tonemap/dialog/FloatingPanel.h"

#include "image/FloatPlane.h"
#include "tonemap/dialogcore/LightTunerValues.h"

#include <memory>

class CLightTunerDlg : public CFloatingPanel {
    Q_OBJECT

public:
    explicit CLightTunerDlg(QWidget* parent = nullptr);

    float m_strength = 0.0f;
    float m_radius = 1.0f;
    float m_smoothness = 0.0f;
    float m_radiusLow = 1.0f;
    float m_radiusHigh = 15.0f;
    float m_lastStrength = 0.0f;
    float m_lastRadius = 0.0f;

    void UpdatePreview() override;
    // Destroys the window, then lets the owner take the values.
    void Apply() override;

protected:
    bool OnInitDialog() override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void RunScheduledPreview() override;

private:
    void BuildPresets();
    void RenderPresetThumbnail(const CBitmapImage& source, CBitmapImage& target, float radius, float strength,
                               const FloatPlane& luminance);
    void PlaceMarker();
    void ShowValues();
    TunerRange Range() const { return {m_radiusLow, m_radiusHigh}; }

    std::unique_ptr<FloatPlane> m_luminance;
    std::unique_ptr<FloatPlane> m_equalized;
};

// Y = 0.299 R + 0.587 G + 0.114 B of every pixel of a 24-bit picture into a plane of its size.
void FillLuminance(const CBitmapImage& picture, FloatPlane& plane);
