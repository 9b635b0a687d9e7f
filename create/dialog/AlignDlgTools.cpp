// The Align Files dialog's pins and anti-ghosting mask tools.

#include "create/dialog/AlignDlg.h"

#include "create/dialog/DialogItemAccess.h"

#include "image/ImageFilters.h"
#include "platform/qt/WinConstants.h"
#include "res/Resource.h"

#include <algorithm>

namespace {

// Radius in mask pixels, passed to StackBlur as both the horizontal and the vertical radius.
constexpr int kMaskBlurRadius = 10;

}  // namespace

// ---- Pins ----

void CAlignDlg::OnAddPin()
{
    // The engine adds the pin; re-rendering then shows the warp it causes, and the pin controls
    // are refreshed because the offsets and the enabled sliders depend on the pin count.
    ShowHelpPage("advanced.htm");
    CAlignEngine::OnAddPin();
    RenderPair();
    UpdatePinControls();
}

void CAlignDlg::OnDeletePin()
{
    if (!m_pCurrent)
        return;
    // Removes whichever pin PinInView reports; the re-render drops its warp and the controls
    // follow the new count.
    m_pCurrent->pins.RemoveAt(PinInView());
    RenderPair();
    UpdatePinControls();
}

void CAlignDlg::OnDeleteAllPins()
{
    if (!m_pCurrent)
        return;
    m_pCurrent->pins.RemoveAll();
    RenderPair();
    UpdatePinControls();
}

// Brings the previous or next pin (wrapping) to the view centre.
void CAlignDlg::OnStepPin(int step)
{
    // Needs a pin in view to step from; IsPinInView also implies the list is not empty, so count
    // is non-zero below.
    if (!m_pCurrent || !IsPinInView())
        return;
    const CPinList& pins = m_pCurrent->pins;
    const int count = pins.GetCount();
    const int here = PinInView();
    // The double modulo keeps a negative step in range: here 0, step -1, count 3 gives (-1 % 3 +
    // 3) % 3 = 2, the last pin.
    const Pin& target = pins[((here + step) % count + count) % count];
    // The pin is in picture coordinates from the top-left, and half the picture size is subtracted
    // to get the view position; a pin at 1000,500 in a 4000 by 3000 picture gives -1000,-1000.
    ScrollViewTo(target.x - m_pCurrent->width / 2, target.y - m_pCurrent->height / 2, false);
    UpdatePinControls();
}

void CAlignDlg::UpdatePinControls()
{
    // Can be reached before the controls exist, and then nothing is touched.
    if (!IsWindowCreated())
        return;
    const bool hasPins = m_pCurrent && m_pCurrent->pins.GetCount() > 0;
    const bool inView = hasPins && IsPinInView();
    if (hasPins) {
        // With pins, the shown offsets are replaced by the engine's warped values before the
        // fields are written.
        m_nOffsetX = WarpedOffsetX(m_nOffsetX);
        m_nOffsetY = WarpedOffsetY(m_nOffsetY);
        ShowFields();
    }
    // Offsets stay editable only without pins or with a pin in view; angle and rotation centre are
    // locked whenever any pin exists.
    EnableSlider(IDC_AL_OFFSET_X, !hasPins || inView);
    EnableSlider(IDC_AL_OFFSET_Y, !hasPins || inView);
    EnableSlider(IDC_AL_ANGLE, !hasPins);
    EnableControl(IDC_AL_ROTATION, !hasPins);
    EnableControl(IDC_AL_PREV_PIN, hasPins);
    EnableControl(IDC_AL_NEXT_PIN, hasPins);
    EnableControl(IDC_AL_DELETE_ALL_PINS, hasPins);
    EnableControl(IDC_AL_DELETE_PIN, inView);
    ShowDlgItem(*this, IDC_AL_PIN_CAPTION, hasPins);
}

// ---- Anti-ghosting masks ----

void CAlignDlg::SetMaskTool(int tool)
{
    // Keeps the dialog's copy and the work area's mode in step; UpdateMaskControls reads the
    // dialog's copy.
    m_nMaskTool = tool;
    m_workArea.SetToolMode(tool);
}

void CAlignDlg::OnMaskPaint()
{
    if (!m_pCurrent || !m_pReference)
        return;
    if (!m_pCurrent->HasMask()) {
        // A new mask is one zeroed byte per reference pixel, and the render right after makes it
        // visible before painting starts.
        m_pCurrent->mask.assign(std::size_t(m_pReference->width) * std::size_t(m_pReference->height), 0);
        RenderPair();
    }
    ShowHelpPage("antighosting.htm");
    SetMaskTool(CAlignImageStatic::kToolPaint);
    UpdateMaskControls();
    UpdatePinControls();
}

void CAlignDlg::OnMaskErase()
{
    if (!m_pCurrent || !m_pCurrent->HasMask())
        return;
    SetMaskTool(CAlignImageStatic::kToolErase);
    ShowHelpPage("antighosting.htm");
    UpdateMaskControls();
}

void CAlignDlg::OnMaskClear()
{
    if (!m_pCurrent || !m_pCurrent->HasMask())
        return;
    // Back to panning before the mask is emptied, so no paint or erase tool is left active without
    // a mask.
    SetMaskTool(CAlignImageStatic::kToolPan);
    m_pCurrent->mask.clear();
    UpdateMaskControls();
    RenderPair();
    ShowHelpPage("align.htm");
}

void CAlignDlg::OnMaskBlur()
{
    if (!m_pCurrent || !m_pCurrent->HasMask() || !m_pReference)
        return;
    SetMaskTool(CAlignImageStatic::kToolPaint);
    UpdateMaskControls();
    // Blurs only when the mask still matches the reference size, so StackBlur never reads past the
    // buffer; otherwise the mask is left as it is but the view is still re-rendered.
    if (m_pCurrent->mask.size() == std::size_t(m_pReference->width) * std::size_t(m_pReference->height))
        CImageFilters::StackBlur(m_pCurrent->mask.data(), m_pReference->width, m_pReference->height, kMaskBlurRadius,
                                 kMaskBlurRadius);
    RenderPair();
}

void CAlignDlg::OnMaskFinish()
{
    SetMaskTool(CAlignImageStatic::kToolPan);
    UpdateMaskControls();
    ShowHelpPage("align.htm");
}

void CAlignDlg::UpdateMaskControls()
{
    if (!IsWindowCreated())
        return;
    const bool hasMask = m_pCurrent && m_pCurrent->HasMask();
    const bool toolActive = m_nMaskTool != CAlignImageStatic::kToolPan;
    // Paint stays enabled with no mask because pressing it creates one.
    EnableControl(IDC_AL_MASK_PAINT, true);
    EnableControl(IDC_AL_MASK_ERASE, hasMask);
    EnableControl(IDC_AL_MASK_CLEAR, hasMask);
    EnableControl(IDC_AL_MASK_BLUR, hasMask);
    // Finish needs both a mask and an active paint or erase tool; the two mask captions are shown
    // one at a time by the same test.
    EnableControl(IDC_AL_MASK_FINISH, hasMask && toolActive);
    ShowDlgItem(*this, IDC_AL_MASK_CAPTION_ACTIVE, toolActive);
    ShowDlgItem(*this, IDC_AL_MASK_CAPTION, !toolActive);
    ShowDlgItem(*this, IDC_AL_BRUSH, hasMask && toolActive);
    ShowDlgItem(*this, IDC_AL_BRUSH_TEXT, hasMask && toolActive);
}

void CAlignDlg::PaintMaskStroke(int x, int y, bool paint, bool continuing)
{
    // The size test stops the brush from writing outside the mask buffer when the mask was made
    // for another reference size.
    if (!m_pCurrent || !m_pReference || !m_pCurrent->HasMask() ||
        m_pCurrent->mask.size() != std::size_t(m_pReference->width) * std::size_t(m_pReference->height))
        return;
    const StrokeBounds bounds = m_brush.Stroke(m_pCurrent->mask.data(), m_pReference->width, m_pReference->height,
                                               m_nViewX, m_nViewY, x, y, m_nZoom, paint, continuing);
    // The brush returns bounds relative to the view centre, and adding half the view size turns
    // them into view rectangle coordinates; only the left and top are clamped at 0, and only that
    // rectangle is re-rendered.
    const int cx = m_nViewWidth / 2, cy = m_nViewHeight / 2;
    RenderPair(std::max(0, bounds.x0 + cx), std::max(0, bounds.y0 + cy), bounds.x1 + cx, bounds.y1 + cy);
}
