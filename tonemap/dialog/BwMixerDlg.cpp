/*
 * Runs the B/W Channel Mixer panel, whose weights come from the triangle picker or a preset. The
 * weights are written into the owner's engine fields and pushed through the owner's colour
 * operations and Orton pass to draw the preview. Preset thumbnails are rendered the same way with
 * each preset's weights, after which the owner's weights are put back. Picker drags coalesce
 * through SchedulePreview, while other slider moves redraw at once. Apply destroys the window and
 * has the owner close the mixer.
 */
#include "tonemap/dialog/BwMixerDlg.h"

#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/engine/finishing/FinishingSteps.h"

#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"

#include <algorithm>

namespace {
// The owner's filter value that turns the panel into the Orton mixer, with its own caption and no
// sphere shading on the picker.
constexpr int kOrtonFilter = 4;
constexpr int kPresetColumns = 5;
// The slider holds the glow size in thousandths: kOrtonScale maps 0.05 to position 50, so the
// reset position and reset value match.
constexpr int kOrtonResetPos = 50;
constexpr float kOrtonReset = 0.05f;
constexpr float kOrtonScale = 1000.0f;

// Negative values and NaN give 0, values over 255 give 255, and fractions are truncated; e.g.
// 127.9 becomes 127.
std::uint8_t ClampByte(float v) { return v > 0.0f ? std::uint8_t(std::min(255.0f, v)) : 0; }
}  // namespace

const char* const CBwMixerDlg::kPresetNames[kPresetCount] = {"Normal", "Red",  "Green",   "Blue",       "One third",
                                                             "Yellow", "Cyan", "Megenta", "Dark Green", "Dark Blue"};
// Entries pair index for index with kPresetNames; BuildPresets and ChoosePreset take both by the
// same index.
const BwWeights CBwMixerDlg::kPresetWeights[kPresetCount] = {
    {0.3f, 0.59f, 0.11f}, {1, 0, 0},       {0, 1, 0},       {0, 0, 1},          {0.33f, 0.33f, 0.33f},
    {0.5f, 0.5f, 0},      {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.15f, 0.7f, 0}, {0, 0.27f, 0.56f}};

CBwMixerDlg::CBwMixerDlg(QWidget* parent) : CFloatingPanel(IDD_BW_MIXER, parent) {}

int CBwMixerDlg::OwnerFilter() const { return m_pOwner ? m_pOwner->m_nFilter : 0; }

bool CBwMixerDlg::OnInitDialog()
{
    // Corners, shading and callback are set before CFloatingPanel::OnInitDialog creates the
    // picker; the marker is placed after, once it exists.
    const bool orton = OwnerFilter() == kOrtonFilter;
    m_picker.m_bSphere = !orton;
    m_picker.AddCorner(0, 255, RGB(255, 0, 0));
    m_picker.AddCorner(255, 255, RGB(0, 0, 255));
    m_picker.AddCorner(127, 0, RGB(0, 255, 0));
    m_picker.SetColorCallback(&BwMixerMarkerColor);
    CFloatingPanel::OnInitDialog();
    const MixerPoint point = PointFromWeights();
    m_picker.SetMarker(point.x, point.y);
    SetSliderRange(IDC_MIX_ORTON, 0, 100, int(m_ortonAmount * kOrtonScale));
    SetSliderDragMode(IDC_MIX_ORTON, true, false, 1.0f);
    if (!HasOrtonGlow(OwnerFilter())) {
        // The label is a plain static, which the skin's ShowControl does not reach.
        for (int id : {IDC_MIX_ORTON_LABEL, IDC_MIX_ORTON, IDC_MIX_ORTON_RESET})
            if (QWidget* control = GetSkinControl(id))
                control->hide();
    }
    if (orton)
        SetWindowText(&m_caption, QStringLiteral("Orton Channel Mixer"));
    BuildPresets();
    UpdatePreview();
    return true;
}

void CBwMixerDlg::WeightsFromPoint(int x, int y)
{
    const BwWeights w = ::WeightsFromPoint(x, y);
    m_weightR = w.r;
    m_weightG = w.g;
    m_weightB = w.b;
}

MixerPoint CBwMixerDlg::PointFromWeights() const { return ::PointFromWeights({m_weightR, m_weightG, m_weightB}); }

void CBwMixerDlg::RenderPresetThumbnail(const CBitmapImage& source, CBitmapImage& target, float wR, float wG, float wB)
{
    // Nothing is drawn without an owner or source pixels, or when the copy returns non-zero. The
    // weights go into the owner's fields because its colour pass is run per pixel from there;
    // callers overwrite or restore them.
    if (!m_pOwner || !source.GetPixels() || target.CopyFrom(source) != 0)
        return;
    m_pOwner->m_fBwWeightR = wR;
    m_pOwner->m_fBwWeightG = wG;
    m_pOwner->m_fBwWeightB = wB;
    const int width = source.GetWidth(), height = source.GetHeight();
    const std::uint8_t* in = source.GetPixels();
    std::uint8_t* out = target.GetPixels();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels are packed 3-byte triples, row after row with no padding: e.g. x=2, y=1 in a
            // 10-wide image starts at (10+2)*3 = 36.
            const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            float r = in[i], g = in[i + 1], b = in[i + 2];
            m_pOwner->ApplyColorOperations(&r, &g, &b, false, false, false, OwnerFilter(), 0, x, y, width, height);
            out[i] = ClampByte(r);
            out[i + 1] = ClampByte(g);
            out[i + 2] = ClampByte(b);
        }
    }
}

void CBwMixerDlg::UpdatePreview()
{
    if (!m_pOwner)
        return;
    // The owner's fields are set first so the owner's passes below run with this panel's current
    // weights and glow size.
    m_pOwner->m_fBwWeightR = m_weightR;
    m_pOwner->m_fBwWeightG = m_weightG;
    m_pOwner->m_fBwWeightB = m_weightB;
    m_pOwner->m_fOrtonSize = m_ortonAmount;
    RenderPresetThumbnail(m_source, m_preview.m_image, m_weightR, m_weightG, m_weightB);
    // The Orton pass runs only when the colour pass left a picture to work on.
    if (m_preview.m_image.GetPixels())
        m_pOwner->ApplyOrton(m_preview.m_image.GetPixels(), m_preview.m_image.GetWidth(),
                             m_preview.m_image.GetHeight(), OwnerFilter());
}

void CBwMixerDlg::BuildPresets()
{
    CBitmapImage thumbnail;
    // StartPresets empties the grid and fits the source into thumbnail, so without an owner the
    // grid is left empty.
    StartPresets(kPresetColumns, thumbnail);
    if (!m_pOwner)
        return;
    // Each preset render overwrites the owner's weights, so they are saved here and put back after
    // the loop.
    const float r = m_pOwner->m_fBwWeightR, g = m_pOwner->m_fBwWeightG, b = m_pOwner->m_fBwWeightB;
    for (int i = 0; i < kPresetCount; ++i) {
        CBitmapImage rendered;
        RenderPresetThumbnail(thumbnail, rendered, kPresetWeights[i].r, kPresetWeights[i].g, kPresetWeights[i].b);
        m_presets.AddItem(&rendered, QString::fromLatin1(kPresetNames[i]), false);
    }
    m_pOwner->m_fBwWeightR = r;
    m_pOwner->m_fBwWeightG = g;
    m_pOwner->m_fBwWeightB = b;
}

void CBwMixerDlg::ChoosePreset(int index)
{
    // Indexes outside the ten presets, such as a grid position past the last one, are ignored.
    if (index < 0 || index >= kPresetCount)
        return;
    m_weightR = kPresetWeights[index].r;
    m_weightG = kPresetWeights[index].g;
    m_weightB = kPresetWeights[index].b;
    const MixerPoint point = PointFromWeights();
    m_picker.SetMarker(point.x, point.y);
    m_picker.update();
    UpdatePreview();
    m_preview.repaint();
}

void CBwMixerDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    // From the preset grid, pos carries the chosen item's index, and the base handler is not run.
    if (sender == &m_presets) {
        ChoosePreset(int(pos));
        return;
    }
    // Picker moves coalesce into one posted update; the Orton slider and any other sender redraw
    // at once.
    if (sender == &m_picker)
        SchedulePreview();
    else
        RunScheduledPreview();
    CSkinDialog::OnHScroll(code, pos, sender);
}

void CBwMixerDlg::RunScheduledPreview()
{
    // Both inputs are read back from the controls, so either kind of change redraws with both
    // current.
    m_ortonAmount = float(GetSliderPos(IDC_MIX_ORTON)) / kOrtonScale;
    WeightsFromPoint(m_picker.GetMarkerX(), m_picker.GetMarkerY());
    UpdatePreview();
    m_preview.repaint();
}

void CBwMixerDlg::OnResetOrton()
{
    m_ortonAmount = kOrtonReset;
    SetSliderPos(IDC_MIX_ORTON, kOrtonResetPos);
    UpdatePreview();
    m_preview.update();
}

bool CBwMixerDlg::OnCommand(int id)
{
    if (id == IDC_MIX_ORTON_RESET) {
        OnResetOrton();
        return true;
    }
    return CFloatingPanel::OnCommand(id);
}

void CBwMixerDlg::Apply()
{
    DestroyWindow();
    if (m_pOwner)
        m_pOwner->CloseBwMixer();
}
