/*
 * Previews the dramatic light's radius and strength on a still picture. The luminance of the
 * source is computed once, and each preview equalises it with ApplyClahe and applies the per-pixel
 * gain to the source colours. A shaded picker maps strength across and radius up within a radius
 * range. Three thumbnails show fixed radii, and picking one of them changes that range. The owner
 * receives the values only through Apply.
 */
#include "tonemap/dialog/LightTunerDlg.h"

#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/engine/kernels/Clahe.h"

#include "platform/qt/WindowText.h"
#include "res/Resource.h"

#include <QMouseEvent>

namespace {
constexpr int kPresetColumns = 3;
constexpr float kPresetRadii[3] = {1.0f, 2.5f, 7.0f};
const char* const kPresetNames[3] = {"Low", "Medium", "High"};
constexpr TunerRange kWideRange{1.0f, 15.0f};
}  // namespace

// The pixels are read as consecutive RGB triples at i * 3. For example (255, 0, 0) gives 0.299 *
// 255 = 76.245.
void FillLuminance(const CBitmapImage& picture, FloatPlane& plane)
{
    plane.Allocate(picture.GetWidth(), picture.GetHeight());
    const std::uint8_t* rgb = picture.GetPixels();
    for (std::size_t i = 0; i < plane.Count(); ++i)
        plane.data[i] = 0.299f * rgb[i * 3] + 0.587f * rgb[i * 3 + 1] + 0.114f * rgb[i * 3 + 2];
}

CLightTunerDlg::CLightTunerDlg(QWidget* parent) : CFloatingPanel(IDD_LIGHT_TUNER, parent) {}

bool CLightTunerDlg::OnInitDialog()
{
    CFloatingPanel::OnInitDialog();
    m_luminance = std::make_unique<FloatPlane>();
    m_equalized = std::make_unique<FloatPlane>();
    // Without source pixels the planes stay unallocated, and UpdatePreview returns early on them.
    if (m_source.GetPixels()) {
        FillLuminance(m_source, *m_luminance);
        m_equalized->Allocate(m_source.GetWidth(), m_source.GetHeight());
    }
    // The picker starts on a one-unit range around the current radius. A radius of 4 gives
    // 3.5..4.5, and 1.2 gives 1..2 because the low end never drops below 1.
    const TunerRange range = TunerRangeAround(m_radius);
    m_radiusLow = range.low;
    m_radiusHigh = range.high;
    PlaceMarker();
    ShowValues();
    BuildPresets();
    UpdatePreview();
    return true;
}

void CLightTunerDlg::PlaceMarker()
{
    const TunerMarker marker = TunerMarkerFor(m_strength, m_radius, Range());
    m_picker.SetMarker(marker.x, marker.y);
}

void CLightTunerDlg::ShowValues()
{
    SetWindowText(GetSkinControl(IDC_LT_RADIUS), QString::asprintf("%.2f", double(m_radius)));
    SetWindowText(GetSkinControl(IDC_LT_STRENGTH), QString::asprintf("%.3f", double(m_strength)));
    for (int id : {IDC_LT_RADIUS, IDC_LT_STRENGTH})
        if (QWidget* edit = GetSkinControl(id))
            edit->repaint();
}

void CLightTunerDlg::UpdatePreview()
{
    // If the values have not changed since the last run, the costly equalisation is skipped. The
    // values are recorded even when there is no source, so a repeated call with the same values
    // stays a no-op.
    if (m_strength == m_lastStrength && m_radius == m_lastRadius)
        return;
    m_lastStrength = m_strength;
    m_lastRadius = m_radius;
    if (!m_source.GetPixels() || !m_luminance || !m_luminance->data)
        return;
    ApplyClahe(*m_luminance, *m_equalized, m_radius, m_strength, m_smoothness);
    // The source is copied only when the sizes differ, to give the preview a buffer. The gain
    // below then overwrites every pixel of it.
    if (m_preview.m_image.GetWidth() != m_source.GetWidth() || m_preview.m_image.GetHeight() != m_source.GetHeight())
        m_preview.m_image.CopyFrom(m_source);
    ApplyTunerGain(m_source.GetPixels(), m_luminance->data.get(), m_equalized->data.get(), m_luminance->Count(),
                   m_preview.m_image.GetPixels());
}

void CLightTunerDlg::RenderPresetThumbnail(const CBitmapImage& source, CBitmapImage& target, float radius,
                                           float strength, const FloatPlane& luminance)
{
    // A failed copy (a non-zero result) leaves the target without a rendered thumbnail.
    if (!source.GetPixels() || target.CopyFrom(source) != 0)
        return;
    // The shared luminance plane is copied, because the equalisation normalises its source. Each
    // preset must start from the same unaltered plane.
    FloatPlane normalised;
    normalised.Allocate(luminance.width, luminance.height);
    std::copy_n(luminance.data.get(), luminance.Count(), normalised.data.get());
    FloatPlane equalised;
    equalised.Allocate(luminance.width, luminance.height);
    ApplyClahe(normalised, equalised, radius, strength, 0.0f);
    ApplyTunerGain(source.GetPixels(), normalised.data.get(), equalised.data.get(), normalised.Count(),
                   target.GetPixels());
}

void CLightTunerDlg::BuildPresets()
{
    // The preselected preset is computed from the radius before any thumbnail is built.
    const int preselected = TunerPresetFor(m_radius);
    CBitmapImage thumbnail;
    StartPresets(kPresetColumns, thumbnail);
    // If no thumbnail picture is supplied, no presets are added and nothing is selected.
    if (!thumbnail.GetPixels())
        return;
    FloatPlane luminance;
    FillLuminance(thumbnail, luminance);
    for (int i = 0; i < 3; ++i) {
        CBitmapImage rendered;
        RenderPresetThumbnail(thumbnail, rendered, kPresetRadii[i], 1.0f, luminance);
        m_presets.AddItem(&rendered, QString::fromLatin1(kPresetNames[i]), false);
    }
    m_presets.SelectItem(preselected);
}

void CLightTunerDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    if (sender == &m_presets) {
        TunerRange range;
        // pos is the preset index. Picking a preset places the marker for the current radius
        // inside the new range, clamped, and then reads the values back from the marker. For
        // example, radius 2 with range 5..6 gives y = 255 - (2 - 5) * 255 = 1020, clamped to 255,
        // so the radius becomes 5.
        if (!TunerPresetRange(int(pos), range))
            return;
        m_radiusLow = range.low;
        m_radiusHigh = range.high;
        PlaceMarker();
        m_picker.update();
        RunScheduledPreview();
    } else if (sender == &m_picker) {
        SchedulePreview();
    }
    CSkinDialog::OnHScroll(code, pos, sender);
}

void CLightTunerDlg::RunScheduledPreview()
{
    m_strength = TunerStrengthAt(m_picker.GetMarkerX());
    m_radius = TunerRadiusAt(m_picker.GetMarkerY(), Range());
    ShowValues();
    UpdatePreview();
    m_preview.repaint();
}

void CLightTunerDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A Ctrl + double-click widens the picker to the full 1..15 radius range and places the marker
    // again for the current values.
    if (!(event->modifiers() & Qt::ControlModifier))
        return CSkinDialog::mouseDoubleClickEvent(event);
    m_radiusLow = kWideRange.low;
    m_radiusHigh = kWideRange.high;
    PlaceMarker();
    m_picker.update();
    UpdatePreview();
    m_preview.update();
}

void CLightTunerDlg::Apply()
{
    // The window is destroyed before the owner is told, so the owner takes the values from a panel
    // that is already closed.
    DestroyWindow();
    if (m_pOwner)
        m_pOwner->CloseLightTuner();
}
