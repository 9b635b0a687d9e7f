/*
 * Drives the File Properties pane from the attached document. It fills the header text, the slice
 * and tone previews, the exposure and gamma sliders and the curve's histogram, and it re-renders a
 * preview when a slider or the curve moves. Refresh is the single entry point: it returns while
 * the window does not exist, and otherwise chooses ShowImage or ShowNoImage by whether the
 * document's display image is valid. Slider positions are hundredths, so position 220 stands for
 * gamma 2.2.
 */
#include "app/FileSettingsDlg.h"

#include "app/TonalithDoc.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"

#include <algorithm>
#include <cmath>
#include <climits>

namespace {
// The ranges are in hundredths: exposure runs from 0.10 to 4.00 with default 1.00, and gamma from
// 0.50 to 4.00 with default 2.20.
constexpr int kExposureMin = 10;
constexpr int kExposureMax = 400;
constexpr int kExposureDefault = 100;
constexpr int kGammaMin = 50;
constexpr int kGammaMax = 400;
constexpr int kGammaDefault = 220;
constexpr int kSliceMax = 256;
constexpr double kSliderDivisor = 100.0;

// trunc(value), NaN-safe and saturating: header values come from the file.
int SliderPosition(float value)
{
    if (std::isnan(value))
        return 0;
    // NaN gives 0. The clamp keeps the truncated value inside int before the cast, so 1e12 becomes
    // about INT_MAX / 2 instead of overflowing.
    return int(std::trunc(std::clamp(value, float(INT_MIN), float(INT_MAX / 2))));
}

// %.1f keeps one decimal: exposure 1.0 and gamma 2.2 give "Exposure: 1.0 " and "Gamma: 2.2" on two
// lines, with the trailing space kept.
QString HeaderText(float exposure, float gamma)
{
    // The program's text breaks its line the Windows way; the edit wants a plain line feed.
    return QString::asprintf("Exposure: %.1f \r\nGamma: %.1f", double(exposure), double(gamma))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
}  // namespace

CFileSettingsDlg::CFileSettingsDlg(QWidget* parent) : CSkinDialog(IDD_FILE_SETTINGS, parent)
{
    // A multi-line text, not a numeric edit.
    m_excludeIds.push_back(IDC_FS_INFO);
}

CFileSettingsDlg::~CFileSettingsDlg() = default;

QSize CFileSettingsDlg::PreviewSize(int pw, int ph, int width, int height)
{
    // Any size below 1 gives 1 x 1, so the divisions below never divide by zero.
    if (pw < 1 || ph < 1 || width < 1 || height < 1)
        return {1, 1};
    // Example: a 200 x 150 box and a 400 x 600 picture give h = 300 at full width, which is too
    // tall. The width then becomes trunc(150 * 400 / 600) = 100, so the result is 100 x 150.
    const double w = pw;
    const double h = std::trunc(w * height / width);
    if (h <= ph)
        return {pw, std::max(1, int(h))};
    return {std::max(1, int(std::trunc(double(ph) * width / height))), ph};
}

float CFileSettingsDlg::SliceStretch(int position)
{
    // With kSliceMiddle at 128, position 0 gives -128 / -128 = +1, position 128 gives 0, and
    // position 256 gives -1.
    return float(position - kSliceMiddle) / float(-kSliceMiddle);
}

void CFileSettingsDlg::SetDocument(CTonalithDoc* document)
{
    m_pDocument = document;
    Refresh();
}

bool CFileSettingsDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SubclassDlgItem(IDC_FS_PREVIEW_CAPTION, &m_captionPreview);
    SubclassDlgItem(IDC_FS_TONE_CAPTION, &m_captionTone);
    SubclassDlgItem(IDC_FS_INFO_CAPTION, &m_captionInfo);
    SubclassDlgItem(IDC_FS_SLICE_PREVIEW, &m_slicePreview);
    SubclassDlgItem(IDC_FS_TONE_PREVIEW, &m_tonePreview);
    SetUpInfoEdit();

    SetSliderRange(IDC_FS_EXPOSURE, kExposureMin, kExposureMax, kExposureDefault);
    LinkSliderEditFloat(IDC_FS_EXPOSURE, IDC_FS_EXPOSURE_EDIT, kSliderDivisor, 0);
    SetSliderPos(IDC_FS_EXPOSURE, kExposureDefault);
    SetSliderRange(IDC_FS_GAMMA, kGammaMin, kGammaMax, kGammaDefault);
    LinkSliderEditFloat(IDC_FS_GAMMA, IDC_FS_GAMMA_EDIT, kSliderDivisor, 0);
    SetSliderPos(IDC_FS_GAMMA, kGammaDefault);
    SetSliderRange(IDC_FS_SLICE, 0, kSliceMax, kSliceMiddle);

    m_tonePreview.m_bNavigator = false;
    m_curve.SetDisplayOptions(false, true, true, false);
    m_curve.SetMidLineMode(true);
    m_curve.CreateOver(this, GetDlgItem(IDC_FS_CURVE));
    // Refresh runs here because a SetDocument before the first show only stores the document:
    // Refresh returns while the window does not exist.
    Refresh();
    return true;
}

void CFileSettingsDlg::SetUpInfoEdit()
{
    m_info.setReadOnly(true);
    m_info.setFrameShape(QFrame::NoFrame);
    m_info.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_info.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_info.setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: rgb(203, 207, 218); color: black; "
                                        "border: 1px solid black; }"));
    m_info.document()->setDocumentMargin(1);
    SubclassDlgItem(IDC_FS_INFO, &m_info);
}

void CFileSettingsDlg::Refresh()
{
    if (!IsWindowCreated())
        return;
    // Without a document the navigator must not keep the old one.
    m_navigator.SetDocument(m_pDocument);
    m_slicePreview.m_pDocument = m_pDocument ? &m_navigator : nullptr;
    if (m_pDocument && m_pDocument->m_displayDib.IsValid())
        ShowImage();
    else
        ShowNoImage();
}

void CFileSettingsDlg::ShowImage()
{
    CTonalithDoc& document = *m_pDocument;
    const CHdrImage& hdr = document.m_hdr;
    const QSize size = PreviewSize(m_slicePreview.width(), m_slicePreview.height(), document.m_displayDib.GetWidth(),
                                   document.m_displayDib.GetHeight());
    m_info.setPlainText(HeaderText(hdr.GetExposure(), hdr.GetGamma()));

    // Each new image puts the slice slider back to its middle (stretch 0). The previews are
    // resized to the fitted size before the slice is rendered.
    SetSliderPos(IDC_FS_SLICE, kSliceMiddle);
    document.ResizePreviews(size.width(), size.height());
    RenderSlice();

    // The header values, in hundredths, move the sliders. The tone preview, however, is rendered
    // from the header values themselves, not from the truncated slider positions.
    SetSliderPos(IDC_FS_EXPOSURE, SliderPosition(hdr.GetExposure() * 100.0f));
    SetSliderPos(IDC_FS_GAMMA, SliderPosition(hdr.GetGamma() * 100.0f));
    document.RenderTonePreview(hdr.GetExposure(), hdr.GetGamma(), m_curve.GetLut());

    // The histogram is cleared before the image's bytes are added; then the curve is rebuilt and
    // repainted.
    m_curve.ClearHistogram();
    hdr.GetHistogramBytes(m_curve.m_histogram);
    m_curve.Rebuild();
    m_curve.update();
    RefreshTonePreview();
    // The frame shows the view's part from the first show on, not only after the next scroll.
    UpdateNavigator();
}

void CFileSettingsDlg::ShowNoImage()
{
    // Clears both previews, the navigator frame, the header text and the curve's histogram and
    // points, so nothing of a previous document stays on screen.
    m_slicePreview.m_image.Free();
    m_slicePreview.m_rcNavigator = CRect();
    m_slicePreview.Redraw(true);
    m_tonePreview.m_image.Free();
    m_tonePreview.Redraw(true);
    m_info.clear();
    m_curve.ClearHistogram();
    m_curve.ResetPoints();
}

void CFileSettingsDlg::RenderSlice()
{
    // Dereferences m_pDocument without a check; ShowImage and OnHScroll call this only while a
    // document is attached.
    m_pDocument->RenderSlicePreview(SliceStretch(GetSliderPos(IDC_FS_SLICE)));
    ShowSlicePreview();
}

void CFileSettingsDlg::ShowSlicePreview()
{
    // With no slice pixels, the previous picture stays and is only redrawn.
    if (m_pDocument->m_sliceImage.HasPixels())
        m_slicePreview.m_image.CopyFrom(m_pDocument->m_sliceImage);
    m_slicePreview.Redraw(true);
}

void CFileSettingsDlg::RenderToneFromSliders()
{
    // Positions are hundredths, so 150 gives exposure 1.5.
    const double exposure = GetSliderPos(IDC_FS_EXPOSURE) / kSliderDivisor;
    const double gamma = GetSliderPos(IDC_FS_GAMMA) / kSliderDivisor;
    m_pDocument->RenderTonePreview(exposure, gamma, m_curve.GetLut());
    RefreshTonePreview();
}

void CFileSettingsDlg::RefreshTonePreview()
{
    // Public, so it checks for a document, a created window and rendered tone pixels itself.
    if (!m_pDocument || !IsWindowCreated() || !m_pDocument->m_toneImage.HasPixels())
        return;
    m_tonePreview.m_image.CopyFrom(m_pDocument->m_toneImage);
    m_tonePreview.Redraw(true);
}

void CFileSettingsDlg::UpdateNavigator()
{
    if (!IsWindowCreated() || !m_pDocument)
        return;
    const CDisplayDib& display = m_pDocument->m_displayDib;
    if (!display.IsValid())
        return;
    // Scales the visible rectangle from display pixels to preview pixels in 64-bit arithmetic. For
    // example, a 4000-wide display, a 200-wide preview and a visible left of 1000 give 200 * 1000
    // / 4000 = 50.
    const long long pw = m_slicePreview.m_image.GetWidth();
    const long long ph = m_slicePreview.m_image.GetHeight();
    const long long width = display.GetWidth();
    const long long height = display.GetHeight();
    const CRect& visible = m_pDocument->m_rcVisible;
    m_slicePreview.m_rcNavigator = CRect(int(pw * visible.left / width), int(ph * visible.top / height),
                                         int(pw * visible.right / width), int(ph * visible.bottom / height));
    // Painted now rather than by dispatching pending events: this runs inside mouse handlers
    // of the view and of the preview itself.
    m_slicePreview.repaint();
}

void CFileSettingsDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    // Any event from the curve re-renders the tone preview. The sliders re-render only at
    // SB_ENDSCROLL, not while they are being dragged.
    if (m_pDocument) {
        if (sender && sender == &m_curve) {
            RenderToneFromSliders();
        } else if (code == SB_ENDSCROLL) {
            switch (ControlIdFromHwnd(sender)) {
            case IDC_FS_EXPOSURE:
            case IDC_FS_GAMMA: RenderToneFromSliders(); break;
            case IDC_FS_SLICE: RenderSlice(); break;
            default: break;
            }
        }
    }
    // The base handler runs for every event, with or without a document.
    CSkinDialog::OnHScroll(code, pos, sender);
}
