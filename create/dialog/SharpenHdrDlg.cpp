/*
 * Builds the sharpen dialog on top of the engine. OnInitDialog centres the pan, places the preview
 * over its placeholder and sets up the pan sliders. It then fills the Amount and Radius rows from
 * the profile and shows a sharpened crop. RefreshPreview cuts a view-sized crop of m_pHdr at
 * m_nPanX/m_nPanY into m_crop, sharpens it when asked and draws it into m_preview's 24-bit
 * picture. OnHScroll re-crops while panning and sharpens only when a drag ends. OnOK only reads
 * and limits the fields; ApplyToPicture must be called after the dialog closes to sharpen m_pHdr
 * and store the settings.
 */
#include "create/dialog/SharpenHdrDlg.h"

#include "create/dialog/DialogItemAccess.h"
#include "platform/qt/Profile.h"
#include "platform/qt/ProfileKeys.h"
#include "platform/qt/RepaintingWork.h"
#include "platform/qt/WaitCursor.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/DataExchange.h"

#include <algorithm>
#include <cmath>

namespace {
// The radius slider and the profile count in tenths, while m_dRadius is in the units the user
// types: a stored 25 is a radius of 2.5.
constexpr double kRadiusDivisor = 10.0;
// The top of the radius field in typed units, used to limit what ReadControls accepts.
constexpr double kMaxRadius = CSharpenHdrEngine::kMaxRadiusTenths / kRadiusDivisor;

// Truncates toward zero, so a radius of 2.57 is stored as 25 tenths and an amount of 37.9 as 37.
int Trunc(double value) { return int(std::trunc(value)); }
}  // namespace

CSharpenHdrDlg::CSharpenHdrDlg(QWidget* parent) : CSkinDialog(IDD_SHARPEN_HDR, parent) {}

CSharpenHdrDlg::~CSharpenHdrDlg() = default;

QSize CSharpenHdrDlg::PreviewSize() const
{
    const QWidget* placeholder = GetDlgItem(IDC_SHARPEN_PREVIEW);
    // An empty size when the placeholder is absent, which makes CropPreview do nothing.
    return placeholder ? placeholder->size() : QSize();
}

bool CSharpenHdrDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    const QSize view = PreviewSize();
    // With no image both sizes are 0, so the pan sliders are disabled and RefreshPreview finds no
    // crop to show.
    const int width = m_pHdr ? m_pHdr->GetWidth() : 0;
    const int height = m_pHdr ? m_pHdr->GetHeight() : 0;
    m_nPanX = CentredPan(width, view.width());
    m_nPanY = CentredPan(height, view.height());
    // The preview must exist before RefreshPreview, which draws into m_preview.m_image.
    m_preview.CreateOver(this, GetDlgItem(IDC_SHARPEN_PREVIEW));
    SetupPanSlider(IDC_SHARPEN_PAN_X, width, view.width(), m_nPanX);
    SetupPanSlider(IDC_SHARPEN_PAN_Y, height, view.height(), m_nPanY);
    SetupControls();
    RefreshPreview(true);
    return true;
}

void CSharpenHdrDlg::SetupPanSlider(int id, int imageSize, int viewSize, int pan)
{
    // The slider runs from 0 to PanLimit, and a negative starting pan is shown as 0.
    SetSliderRange(id, 0, PanLimit(imageSize, viewSize), std::max(pan, 0));
    SetSliderDragMode(id, true, false, 1.0f);
    // Nothing to pan on an image no larger than the preview.
    EnableSlider(id, imageSize > viewSize);
}

void CSharpenHdrDlg::SetupControls()
{
    SetWindowText(this, QStringLiteral("Sharpen HDR"));
    // The stored amount and radius pass through the ClampStored functions before they set the
    // sliders and the members.
    const int amount = ClampStoredAmount(CProfile::GetProfileInt(ProfileKeys::kEff, ProfileKeys::kSharpAmount,
                                                                 kDefaultAmount));
    const int radius = ClampStoredRadius(CProfile::GetProfileInt(ProfileKeys::kEff, ProfileKeys::kSharpRadius,
                                                                 kDefaultRadiusTenths));
    m_dAmount = amount;
    // The radius goes from tenths to typed units, e.g. 15 becomes 1.5.
    m_dRadius = radius / kRadiusDivisor;

    SetDlgItemText(*this, IDC_SHARPEN_AMOUNT_LABEL, QStringLiteral("Amount"));
    SetSliderRange(IDC_SHARPEN_AMOUNT, 0, kMaxAmount, amount);
    LinkSliderEditFloat(IDC_SHARPEN_AMOUNT, IDC_SHARPEN_AMOUNT_EDIT, 1.0, 0);
    SetSliderPos(IDC_SHARPEN_AMOUNT, amount);

    SetDlgItemText(*this, IDC_SHARPEN_RADIUS_LABEL, QStringLiteral("Radius"));
    SetSliderRange(IDC_SHARPEN_RADIUS, 0, kMaxRadiusTenths, radius);
    LinkSliderEditFloat(IDC_SHARPEN_RADIUS, IDC_SHARPEN_RADIUS_EDIT, kRadiusDivisor, 0);
    SetSliderPos(IDC_SHARPEN_RADIUS, radius);

    // The dialog uses only the Amount and Radius rows, so rows 3 and 4 are hidden.
    for (int id : {IDC_SHARPEN_ROW3_EDIT, IDC_SHARPEN_ROW3, IDC_SHARPEN_ROW4_EDIT, IDC_SHARPEN_ROW4})
        ShowControl(id, SW_HIDE);
    // The row labels are plain statics, which the skinned control operations do not reach.
    for (int id : {IDC_SHARPEN_ROW3_LABEL, IDC_SHARPEN_ROW4_LABEL})
        ShowDlgItem(*this, id, false);
}

void CSharpenHdrDlg::CropPreview()
{
    const QSize view = PreviewSize();
    if (!m_pHdr || view.isEmpty())
        return;
    // Takes a crop the size of the view from m_pHdr at the current pan.
    m_crop.CropFrom(*m_pHdr, view.width(), view.height(), m_nPanX, m_nPanY);
    CBitmapImage& picture = m_preview.m_image;
    // The preview picture is only recreated when the view size changed or it has no pixels, so
    // repeated refreshes reuse it; a new one starts black.
    if (picture.GetWidth() != view.width() || picture.GetHeight() != view.height() || !picture.HasPixels()) {
        picture.Create(view.width(), view.height(), 24);
        picture.Fill(0);
    }
}

bool CSharpenHdrDlg::ReadControls()
{
    // Amount is read first, so a bad amount stops before Radius is read. The members change only
    // when both fields hold numbers.
    const std::optional<double> amount = ExchangeDouble(this, IDC_SHARPEN_AMOUNT_EDIT);
    if (!amount)
        return false;
    const std::optional<double> radius = ExchangeDouble(this, IDC_SHARPEN_RADIUS_EDIT);
    if (!radius)
        return false;
    // Both values are limited to the slider ranges, e.g. a typed radius above kMaxRadius becomes
    // kMaxRadius and a negative amount becomes 0.
    m_dAmount = std::clamp(*amount, 0.0, double(kMaxAmount));
    m_dRadius = std::clamp(*radius, 0.0, kMaxRadius);
    return true;
}

bool CSharpenHdrDlg::SharpenHdr(CHdrImage* image)
{
    if (!ReadControls())
        return false;
    CWaitCursor wait;
    // Calls the engine's overload with the values just read, under a wait cursor.
    return SharpenHdr(image, m_dAmount, m_dRadius);
}

void CSharpenHdrDlg::RefreshPreview(bool sharpened)
{
    CropPreview();
    // Returns when there is no image, the view is empty or the preview picture could not be
    // created.
    if (!m_crop.HasData() || !m_preview.m_image.HasPixels())
        return;
    // A failed sharpen leaves the crop plain, and the plain crop is shown.
    if (sharpened)
        SharpenHdr(&m_crop);
    {
        CWaitCursor wait;
        // The wait cursor ends before the repaint is requested.
        ShowPreview(m_preview.m_image.GetPixels(), &m_crop, 1.0f);
    }
    m_preview.update();
}

int CSharpenHdrDlg::PanFromSlider(int id, int imageSize, int viewSize) const
{
    // When the image fits in the view the slider is disabled and its position is ignored.
    return imageSize > viewSize ? GetSliderPos(id) : CentredPan(imageSize, viewSize);
}

void CSharpenHdrDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    CSkinDialog::OnHScroll(code, pos, sender);
    const int id = ControlIdFromHwnd(sender);
    if ((id == IDC_SHARPEN_PAN_X || id == IDC_SHARPEN_PAN_Y) && m_pHdr) {
        const QSize view = PreviewSize();
        const int x = PanFromSlider(IDC_SHARPEN_PAN_X, m_pHdr->GetWidth(), view.width());
        const int y = PanFromSlider(IDC_SHARPEN_PAN_Y, m_pHdr->GetHeight(), view.height());
        // Repeated scroll messages at the same position cause no re-crop; only the end of a drag
        // always refreshes.
        const bool moved = x != m_nPanX || y != m_nPanY;
        m_nPanX = x;
        m_nPanY = y;
        // While panning the crop shows plain; the release shows it sharpened.
        if (code == SB_ENDSCROLL)
            RefreshPreview(true);
        else if (moved)
            RefreshPreview(false);
        return;
    }
    // The Amount and Radius sliders refresh only on release, so a drag sharpens the crop once.
    if ((id == IDC_SHARPEN_AMOUNT || id == IDC_SHARPEN_RADIUS) && code == SB_ENDSCROLL)
        RefreshPreview(true);
}

void CSharpenHdrDlg::StoreSettings() const
{
    // The profile holds integers: amount truncated, radius in truncated tenths.
    CProfile::WriteProfileInt(ProfileKeys::kEff, ProfileKeys::kSharpAmount, Trunc(m_dAmount));
    CProfile::WriteProfileInt(ProfileKeys::kEff, ProfileKeys::kSharpRadius, Trunc(m_dRadius * kRadiusDivisor));
}

// A field without a number keeps the dialog open. Otherwise m_dAmount and m_dRadius hold the
// limited values that ApplyToPicture will use.
void CSharpenHdrDlg::OnOK()
{
    // The work runs after the dialog has closed: a modal window up during it would make Qt
    // discard what the user does to the main window.
    if (ReadControls())
        CSkinDialog::OnOK();
}

bool CSharpenHdrDlg::ApplyToPicture()
{
    bool sharpened;
    {
        const CRepaintingWork work;
        sharpened = SharpenHdr(m_pHdr, m_dAmount, m_dRadius);
    }
    // The settings are stored only once the image is sharpened: a failure leaves both as they were.
    if (sharpened)
        StoreSettings();
    return sharpened;
}
