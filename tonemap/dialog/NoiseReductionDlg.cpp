/*
 * Previews wavelet noise reduction on a square crop of the tone-mapping source. The crop comes
 * either straight from the source (HDR mapped for display, or 8/16-bit pseudo sources) or, when
 * simulation is on, from a temporary tone-mapping run on just that crop in the owner. The owner's
 * state is saved and restored around that run by scope guards. The denoised copy, optionally split
 * with the original, goes to the preview. The amount reaches the owner only on OK.
 */
#include "tonemap/dialog/NoiseReductionDlg.h"

#include "tonemap/dialog/ToneMapDlg.h"
#include "tonemap/engine/finishing/NoiseReductionPreview.h"

#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/SkinButton.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int kAmountScale = 10;
constexpr int kAmountMaxPos = 600;

// Puts a value back when the scope ends, whichever way it ends.
template <typename T>
class CRestore {
public:
    explicit CRestore(T& target) : m_target(target), m_saved(target) {}
    // Destructors run in reverse order of declaration, so several guards in one scope restore
    // their values last-saved first.
    ~CRestore() { m_target = std::move(m_saved); }
    CRestore(const CRestore&) = delete;
    CRestore& operator=(const CRestore&) = delete;

private:
    T& m_target;
    T m_saved;
};

// Picture copies restore through CopyFrom (the image type is not assignable).
class CRestorePicture {
public:
    explicit CRestorePicture(CBitmapImage& target) : m_target(target) { m_saved.CopyFrom(target); }
    ~CRestorePicture()
    {
        // A target that was empty when the guard was made is freed rather than given an empty
        // copy.
        if (m_saved.GetPixels())
            m_target.CopyFrom(m_saved);
        else
            m_target.Free();
    }
    CRestorePicture(const CRestorePicture&) = delete;
    CRestorePicture& operator=(const CRestorePicture&) = delete;

private:
    CBitmapImage& m_target;
    CBitmapImage m_saved;
};
}  // namespace

CNoiseReductionDlg::CNoiseReductionDlg(QWidget* parent) : CSkinDialog(IDD_NOISE_REDUCTION, parent)
{
    m_bCompare = CProfile::GetProfileInt(ProfileKeys::kSettings, ProfileKeys::kProbeC, 0) ? 1 : 0;
}

bool CNoiseReductionDlg::HasHdrSource() const
{
    return m_pOwner && m_pOwner->m_pSourceHdr && !m_pOwner->m_bPseudoHdr;
}

bool CNoiseReductionDlg::OnInitDialog()
{
    // The amount is taken from the owner before the controls are set up, because the slider's
    // start position is derived from it.
    if (m_pOwner)
        m_amount = m_pOwner->m_dNoiseAmount;
    CSkinDialog::OnInitDialog();
    SubclassDlgItem(IDC_NR_CAPTION, &m_caption);
    m_caption.hide();
    QWidget* placeholder = GetDlgItem(IDC_NR_PREVIEW);
    // The placeholder is made square with its width as the side.
    placeholder->resize(placeholder->width(), placeholder->width());
    m_preview.CreateOver(this, placeholder);
    // The amount is kept in tenths: positions 0..600 stand for 0.0..60.0.
    SetSliderRange(IDC_NR_AMOUNT, 0, kAmountMaxPos, int(m_amount * kAmountScale));
    LinkSliderEditFloat(IDC_NR_AMOUNT, IDC_NR_AMOUNT_EDIT, kAmountScale, 0);
    SetWindowText(GetSkinControl(IDC_NR_AMOUNT_EDIT), QString::number(GetSliderPos(IDC_NR_AMOUNT) / double(kAmountScale)));
    if (HasHdrSource()) {
        m_sourceWidth = m_pOwner->m_pSourceHdr->GetWidth();
        m_sourceHeight = m_pOwner->m_pSourceHdr->GetHeight();
    } else if (m_pOwner && (m_pOwner->m_pPseudoSource8 || m_pOwner->m_pPseudoSource16)) {
        m_sourceWidth = m_pOwner->m_nPseudoWidth;
        m_sourceHeight = m_pOwner->m_nPseudoHeight;
    }
    // A crop origin of -1 on either axis means none has been set, so the crop is centred in the
    // source.
    if (m_pOwner && (m_pOwner->m_nCropX == -1 || m_pOwner->m_nCropY == -1)) {
        const CropOrigin origin = CenteredCrop(m_sourceWidth, m_sourceHeight, CropSide(), CropSide());
        m_pOwner->m_nCropX = origin.x;
        m_pOwner->m_nCropY = origin.y;
    }
    UpdateData(false);
    RenderCrop();
    // RenderDenoisePreview reads the controls back through UpdateData(true), so UpdateData(false)
    // must run first.
    RenderDenoisePreview();
    if (m_pOwner) {
        SetUpPanSlider(IDC_NR_PAN_X, m_sourceWidth, m_pOwner->m_nCropX);
        SetUpPanSlider(IDC_NR_PAN_Y, m_sourceHeight, m_pOwner->m_nCropY);
    }
    return true;
}

void CNoiseReductionDlg::SetUpPanSlider(int sliderId, int sourceSide, int offset)
{
    // A source smaller than the crop cannot pan on that axis: it stays centred.
    const int top = PanRangeMax(sourceSide, CropSide());
    // A stored offset beyond the range is clamped to it.
    SetSliderRange(sliderId, 0, top, std::clamp(offset, 0, top));
    SetSliderDragMode(sliderId, true, false, 1.0f);
    EnableSlider(sliderId, top > 0);
}

void CNoiseReductionDlg::UpdateData(bool saveAndValidate)
{
    auto* simulate = qobject_cast<CSkinButton*>(GetSkinControl(IDC_NR_SIMULATE));
    auto* compare = qobject_cast<CSkinButton*>(GetSkinControl(IDC_NR_COMPARE));
    if (!saveAndValidate) {
        if (simulate)
            simulate->SetCheck(m_bSimulate);
        if (compare)
            compare->SetCheck(m_bCompare);
        return;
    }
    if (simulate)
        m_bSimulate = simulate->GetCheck();
    if (compare)
        m_bCompare = compare->GetCheck();
    m_amount = double(GetSliderPos(IDC_NR_AMOUNT)) / kAmountScale;
}

void CNoiseReductionDlg::RenderCrop()
{
    if (!m_pOwner)
        return;
    const int side = CropSide();
    const int x = m_pOwner->m_nCropX, y = m_pOwner->m_nCropY;
    // The crop buffer is reallocated only when its side changes. If no source matches below, it
    // keeps its previous contents.
    if (m_crop.GetWidth() != side || m_crop.GetHeight() != side)
        m_crop.Create(side, side, 24);
    if (HasHdrSource()) {
        CHdrImage crop;
        crop.CropFrom(*m_pOwner->m_pSourceHdr, side, side, x, y);
        m_pOwner->MapForDisplay(m_crop.GetPixels(), &crop, 1.0f);
        m_pOwner->Host().SetPreviewProgress(0);
    } else if (m_pOwner->m_pPseudoSource8) {
        CopyCrop8(m_pOwner->m_pPseudoSource8, m_pOwner->m_nPseudoWidth, m_pOwner->m_nPseudoHeight, side, side, x, y,
                  m_crop.GetPixels());
    } else if (m_pOwner->m_pPseudoSource16) {
        CopyCrop16(m_pOwner->m_pPseudoSource16, m_pOwner->m_nPseudoWidth, m_pOwner->m_nPseudoHeight, side, side, x, y,
                   m_crop.GetPixels());
    }
    m_preview.m_image.CopyFrom(m_crop);
}

void CNoiseReductionDlg::RunPseudoOperator(std::uint8_t* rgb, int width, int height)
{
    CToneMapDlg& e = *m_pOwner;
    // Method 1 runs the ultra-contrast operator. Any other method runs eye catching with row 1
    // remapped: 18 gives (18 - 6) / 24 = 0.5, and row 2 gives row2 / 2 + 0.5, so 1 maps to 1.0.
    if (e.m_nMethod == 1)
        e.MapPseudoUltraContrast8(rgb, width, height, 1.0f, float(e.m_dRow5), float(e.m_dRow2), 1.0f,
                                  float(e.m_dRow4), float(e.m_dRow6), false, false, false, 0, false, 0.0f, 0);
    else
        e.MapPseudoEyeCatching8(rgb, width, height, float((e.m_dRow1 - 6) / 24), float(e.m_dRow2 / 2 + 0.5),
                                float(e.m_dRow5), 1.0f, float(e.m_dRow4), float(e.m_dRow6), 1.0f, false, false, false,
                                0, false, 0.0f, 0);
}

void CNoiseReductionDlg::SimulatePicture8()
{
    CToneMapDlg& e = *m_pOwner;
    const int side = CropSide();
    {
        CRestorePicture result(e.m_result);
        CRestorePicture preview(e.m_previewImage);
        CRestore<int> simulation(e.m_bNoiseSimulation);
        CRestore<int> noise(e.m_bNoiseReduction);
        CRestore<int> stale(e.m_bResultStale);
        e.m_result.Create(side, side, 24);
        e.m_bNoiseSimulation = 1;
        e.m_bNoiseReduction = 0;
        CopyCrop8(e.m_pPseudoSource8, e.m_nPseudoWidth, e.m_nPseudoHeight, side, side, e.m_nCropX, e.m_nCropY,
                  e.m_result.GetPixels());
        RunPseudoOperator(e.m_result.GetPixels(), side, side);
        e.m_bResultStale = 0;
        e.RefreshPostProcessing();
        // The rendered picture is taken before the guards put the owner's preview image back.
        m_crop.CopyFrom(e.m_previewImage);
    }
    // The render showed the crop in the main preview; show the restored picture again.
    e.Host().RepaintPreview(false);
    e.Host().SetPreviewProgress(0);
}

void CNoiseReductionDlg::SimulatePicture16()
{
    CToneMapDlg& e = *m_pOwner;
    const int side = CropSide();
    if (m_crop.GetWidth() != side || m_crop.GetHeight() != side)
        m_crop.Create(side, side, 24);
    CopyCrop16(e.m_pPseudoSource16, e.m_nPseudoWidth, e.m_nPseudoHeight, side, side, e.m_nCropX, e.m_nCropY,
               m_crop.GetPixels());
    // This path works on m_crop directly and needs only the noise-reduction flag to be switched
    // off during the operator.
    CRestore<int> noise(e.m_bNoiseReduction);
    e.m_bNoiseReduction = 0;
    RunPseudoOperator(m_crop.GetPixels(), side, side);
}

void CNoiseReductionDlg::SimulateHdr()
{
    CToneMapDlg& e = *m_pOwner;
    const int side = CropSide();
    {
        CRestorePicture result(e.m_result);
        CRestorePicture preview(e.m_previewImage);
        CHdrImage savedHdr;
        savedHdr.CopyFrom(e.m_hdrPreview);
        // This guard is declared after the picture guards, so the HDR preview is restored before
        // them.
        struct HdrBack {
            CHdrImage& target;
            CHdrImage& saved;
            ~HdrBack() { target.CopyFrom(saved); }
        } hdrBack{e.m_hdrPreview, savedHdr};
        CRestore<int> simulation(e.m_bNoiseSimulation);
        CRestore<int> noise(e.m_bNoiseReduction);
        CRestore<int> stale(e.m_bResultStale);
        e.m_bNoiseSimulation = 1;
        e.m_hdrPreview.CropFrom(*e.m_pSourceHdr, side, side, e.m_nCropX, e.m_nCropY);
        e.m_bNoiseReduction = 0;
        e.m_previewImage.Create(side, side, 24);
        e.RunToneMapping(0);
        e.m_bNoiseSimulation = 0;
        m_crop.CopyFrom(e.m_previewImage);
    }
    // The render showed the crop in the main preview; show the restored picture again.
    e.Host().RepaintPreview(false);
    e.Host().SetPreviewProgress(0);
}

void CNoiseReductionDlg::RenderSimulation()
{
    if (!m_pOwner)
        return;
    if (HasHdrSource())
        SimulateHdr();
    else if (m_pOwner->m_pPseudoSource8)
        SimulatePicture8();
    else if (m_pOwner->m_pPseudoSource16)
        SimulatePicture16();
    // If no source matched, the previous crop is shown.
    m_preview.m_image.CopyFrom(m_crop);
}

void CNoiseReductionDlg::RenderDenoisePreview()
{
    UpdateData(true);
    if (!m_pOwner || !m_crop.GetPixels())
        return;
    // The copy is denoised, and m_crop stays unfiltered so the before/after composition below has
    // the original.
    m_preview.m_image.CopyFrom(m_crop);
    CBitmapImage& picture = m_preview.m_image;
    m_pOwner->WaveletDenoise(picture.GetPixels(), picture.GetWidth(), picture.GetHeight(),
                             PreviewDenoiseAmount(m_amount, m_sourceWidth));
    if (m_bCompare && m_crop.GetWidth() == picture.GetWidth() && m_crop.GetHeight() == picture.GetHeight())
        ComposeBeforeAfter(picture.GetPixels(), picture.GetWidth(), picture.GetHeight(), m_crop.GetPixels());
    m_preview.update();
}

void CNoiseReductionDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    const int id = ControlIdFromHwnd(sender);
    if (m_pOwner && (id == IDC_NR_PAN_X || id == IDC_NR_PAN_Y)) {
        const bool xMovable = PanRangeMax(m_sourceWidth, CropSide()) > 0;
        const bool yMovable = PanRangeMax(m_sourceHeight, CropSide()) > 0;
        // Only a movable axis is read from its slider; a fixed axis keeps the owner's offset.
        const int x = xMovable ? GetSliderPos(IDC_NR_PAN_X) : m_pOwner->m_nCropX;
        const int y = yMovable ? GetSliderPos(IDC_NR_PAN_Y) : m_pOwner->m_nCropY;
        if (x != m_pOwner->m_nCropX || y != m_pOwner->m_nCropY) {
            m_pOwner->m_nCropX = x;
            m_pOwner->m_nCropY = y;
            // While dragging, only the plain crop is refreshed. The full render with simulation
            // and denoise waits for SB_ENDSCROLL.
            RenderCrop();
            m_preview.update();
        }
        if (code == SB_ENDSCROLL)
            RenderView();
    } else if (id == IDC_NR_AMOUNT && code == SB_ENDSCROLL) {
        RenderDenoisePreview();
    }
    CSkinDialog::OnHScroll(code, pos, sender);
}

void CNoiseReductionDlg::RenderView()
{
    UpdateData(true);
    if (m_bSimulate)
        RenderSimulation();
    else
        RenderCrop();
    RenderDenoisePreview();
}

void CNoiseReductionDlg::OnViewSwitch(bool writeCompare)
{
    RenderView();
    // Only the compare state is saved to the profile; the simulate state is not.
    if (writeCompare)
        CProfile::WriteProfileInt(ProfileKeys::kSettings, ProfileKeys::kProbeC, m_bCompare);
}

bool CNoiseReductionDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_NR_SIMULATE: OnViewSwitch(false); return true;
    case IDC_NR_COMPARE: OnViewSwitch(true); return true;
    default: return CSkinDialog::OnCommand(id);
    }
}

void CNoiseReductionDlg::OnOK()
{
    UpdateData(true);
    // Only OK gives the amount to the owner; Cancel leaves the owner's value unchanged.
    if (m_pOwner)
        m_pOwner->m_dNoiseAmount = m_amount;
    CSkinDialog::OnOK();
}
