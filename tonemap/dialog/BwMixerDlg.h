#pragma once
// The "B/W Channel Mixer" panel: grey-conversion weights picked on the shaded triangle or from
// ten presets, the Orton glow size for the Orton filters, and a live preview of the filter on
// the unfiltered picture. The weights go into the engine as they change; the tone mapping
// re-runs when the panel closes.

#include "tonemap/dialog/FloatingPanel.h"
#include "tonemap/engine/filters/BwMixerWeights.h"

class CBwMixerDlg : public CFloatingPanel {
    Q_OBJECT

public:
    explicit CBwMixerDlg(QWidget* parent = nullptr);

    float m_weightR = 0.3f;
    float m_weightG = 0.59f;
    float m_weightB = 0.11f;
    float m_ortonAmount = 0.05f;

    void WeightsFromPoint(int x, int y);
    MixerPoint PointFromWeights() const;
    void UpdatePreview() override;
    // Destroys the window, then lets the owner take the values.
    void Apply() override;

    static constexpr int kPresetCount = 10;
    static const char* const kPresetNames[kPresetCount];
    static const BwWeights kPresetWeights[kPresetCount];

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnHScroll(int code, unsigned pos, QWidget* sender) override;
    void RunScheduledPreview() override;

private:
    void BuildPresets();
    void RenderPresetThumbnail(const CBitmapImage& source, CBitmapImage& target, float wR, float wG, float wB);
    void ChoosePreset(int index);
    void OnResetOrton();
    int OwnerFilter() const;
};
