/*
 * Turns a template dialog into a skinned, frameless window that paints its own caption, close box,
 * border and optional footer strip. At OnInitDialog it replaces plain buttons, edits and track
 * bars with skin controls, which m_controls keeps for the id-based helpers, and then moves every
 * item below the caption or into the footer. The mouse handlers close or move the window from its
 * caption, and resizeEvent repaints the strips whose painting depends on the size. A child-style
 * template skips the frame, caption and relayout.
 */
#include "ui/SkinDialog.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/FillGradientRect.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "platform/qt/XtDraw.h"
#include "res/dialogs/DialogTemplates.h"
#include "ui/SkinButton.h"
#include "ui/SkinEdit.h"
#include "ui/SkinPalette.h"
#include "ui/SkinSlider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QWindow>

#include <algorithm>

namespace {
constexpr COLORREF kCloseGlyph = RGB(217, 220, 226);

bool IsRadioType(unsigned type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Bottom edge of a control, in the dialog's client coordinates.
int ClientBottom(const QWidget* control) { return control->geometry().y() + control->geometry().height(); }
}  // namespace

CSkinDialog::CSkinDialog(int idTemplate, QWidget* parent) : CSkinDialog(FindDialogTemplate(idTemplate), parent) {}

CSkinDialog::CSkinDialog(const DialogTemplate* dialogTemplate, QWidget* parent) : CDialog(dialogTemplate, parent)
{
    m_fontCaption = QApplication::font();
    m_fontCaption.setWeight(QFont::Normal);
    // Statics and group boxes write black on the skin's panel, whatever the desktop theme.
    QPalette skin = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        skin.setColor(QPalette::Active, role, Qt::black);
        skin.setColor(QPalette::Inactive, role, Qt::black);
    }
    skin.setColor(QPalette::Window, ColorFromColorRef(SkinPalette::kPanel));
    setPalette(skin);
}

CSkinDialog::~CSkinDialog() = default;

bool CSkinDialog::Create(int idTemplate, QWidget* parent)
{
    // Refuses any template other than the one the object was built with.
    if (!Template() || Template()->id != idTemplate)
        return false;
    return CDialog::Create(parent);
}

void CSkinDialog::PreSubclassWindow()
{
    // A child-style template keeps its geometry and draws neither caption nor footer.
    if (Template()->style & WS_CHILD) {
        m_bChildStyle = true;
        m_bFooter = false;
        return;
    }
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(width() + kFrameExtraWidth, height() + kFrameExtraHeight);
    // Mouse tracking delivers moves without a pressed button, which the close box's hover look
    // needs.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CSkinDialog::OnInitDialog()
{
    // Replacing comes before moving, so the footer test in SkinnedReplacementFor sees template
    // positions, which Relayout then shifts.
    ReplaceControls();
    if (!m_bChildStyle && !m_bNoRelayout)
        Relayout();
    return CDialog::OnInitDialog();
}

QWidget* CSkinDialog::SkinnedReplacementFor(QWidget* control, int clientHeight)
{
    const unsigned style = GetWindowStyle(control);
    switch (GetControlKind(control)) {
    case ControlKind::Button: {
        // Owner-drawn buttons, group boxes and flat buttons keep their own drawing.
        if ((style & BS_OWNERDRAW) == BS_OWNERDRAW || (style & BS_GROUPBOX) == BS_GROUPBOX || (style & BS_FLAT))
            return nullptr;
        auto* button = new CSkinButton(this);
        const unsigned type = style & BS_TYPEMASK;
        // Check boxes and push buttons may take the footer look; radio buttons never do.
        const bool footerCandidate = !IsRadioType(type);
        // The footer look needs a top-level footer dialog and a control whose bottom lies within
        // kFooterZone of the client bottom.
        if (footerCandidate && !m_bChildStyle && m_bFooter && ClientBottom(control) > clientHeight - kFooterZone)
            button->m_bFooter = true;
        return button;
    }
    case ControlKind::Edit:
        // Only an edit with a client edge is skinned.
        return (GetWindowExStyle(control) & WS_EX_CLIENTEDGE) ? new CSkinEdit(this) : nullptr;
    case ControlKind::TrackBar:
        return new CSkinSlider(this);
    default:
        return nullptr;
    }
}

void CSkinDialog::ReplaceControls()
{
    const int clientHeight = height();
    for (QWidget* control : DialogItems()) {
        const int id = GetDlgCtrlID(control);
        // Controls whose ids are in m_excludeIds stay as they are.
        if (std::find(m_excludeIds.begin(), m_excludeIds.end(), id) != m_excludeIds.end())
            continue;
        QWidget* skinned = SkinnedReplacementFor(control, clientHeight);
        if (!skinned)
            continue;
        ReplaceDlgItem(control, skinned);
        // The replacement reads its look flags from its own style only after it has taken the
        // original's place.
        if (auto* button = qobject_cast<CSkinButton*>(skinned))
            button->PreSubclassWindow();
        else if (auto* edit = qobject_cast<CSkinEdit*>(skinned))
            edit->PreSubclassWindow();
        // These are weak pointers, so a control that has been destroyed drops out of the lookups.
        m_controls.emplace_back(skinned);
    }
}

void CSkinDialog::Relayout()
{
    const int clientHeight = height();
    for (QWidget* control : DialogItems()) {
        QRect rect = control->geometry();
        // Footer controls go on a fixed line: in a 200-pixel client, a 23-pixel button gets top
        // 200 - 11 - 19 = 170. All other controls move down by the caption height.
        if (m_bFooter && ClientBottom(control) > clientHeight - kFooterZone)
            rect.moveTop(clientHeight - rect.height() / 2 - 19);
        else
            rect.translate(0, kCaptionHeight);
        control->setGeometry(rect);
    }
}

QWidget* CSkinDialog::FindSkinControl(int id) const
{
    // Searches only the replaced controls; GetSkinControl falls back to the dialog's own item.
    for (const QPointer<QWidget>& control : m_controls)
        if (control && GetDlgCtrlID(control) == id)
            return control;
    return nullptr;
}

QWidget* CSkinDialog::GetSkinControl(int id) const
{
    if (QWidget* control = FindSkinControl(id))
        return control;
    return GetDlgItem(id);
}

// For an id that is not a replaced track bar this returns null, so the slider helpers below do
// nothing and GetSliderPos returns -1.
CSkinSlider* CSkinDialog::FindSlider(int id) const { return qobject_cast<CSkinSlider*>(FindSkinControl(id)); }

void CSkinDialog::SetSliderRange(int id, int min, int max, int pos)
{
    if (CSkinSlider* slider = FindSlider(id)) {
        slider->SetRange(min, max);
        slider->SetPos(pos);
        slider->update();
    }
}

void CSkinDialog::SetSliderPos(int id, int pos)
{
    if (CSkinSlider* slider = FindSlider(id)) {
        slider->SetPos(pos);
        slider->update();
    }
}

int CSkinDialog::GetSliderPos(int id) const
{
    const CSkinSlider* slider = FindSlider(id);
    return slider ? slider->GetPos() : -1;
}

void CSkinDialog::SetSliderDragMode(int id, bool relativeDrag, bool noClamp, float speed)
{
    if (CSkinSlider* slider = FindSlider(id)) {
        slider->SetDragMode(relativeDrag, noClamp, speed);
        slider->update();
    }
}

void CSkinDialog::EnableSlider(int id, bool enable)
{
    if (CSkinSlider* slider = FindSlider(id))
        slider->SetEnabled(enable);
}

bool CSkinDialog::LinkSliderEdit(int sliderId, int editId, double scale, int offset)
{
    CSkinSlider* slider = FindSlider(sliderId);
    auto* edit = qobject_cast<CSkinEdit*>(FindSkinControl(editId));
    if (!slider || !edit)
        return false;
    // Links the slider to the edit and the edit to the slider with the same scale and offset;
    // returns false when either is missing.
    slider->LinkBuddy(edit, scale, offset);
    edit->LinkSlider(slider, scale, offset);
    return true;
}

bool CSkinDialog::LinkSliderEditFloat(int sliderId, int editId, double divisor, int offset)
{
    CSkinSlider* slider = FindSlider(sliderId);
    auto* edit = qobject_cast<CSkinEdit*>(FindSkinControl(editId));
    if (!slider || !edit)
        return false;
    slider->LinkBuddyFloat(edit, divisor, offset);
    edit->LinkSliderFloat(slider, divisor, offset);
    return true;
}

void CSkinDialog::SetControlText(int id, const QString& text)
{
    // These helpers reach only replaced controls; an id kept as a plain control is ignored, and
    // EnableControl reports false for it.
    if (QWidget* control = FindSkinControl(id))
        SetWindowText(control, text);
}

bool CSkinDialog::EnableControl(int id, bool enable)
{
    QWidget* control = FindSkinControl(id);
    if (!control)
        return false;
    control->setEnabled(enable);
    return true;
}

void CSkinDialog::ShowControl(int id, int nCmdShow)
{
    if (QWidget* control = FindSkinControl(id))
        control->setVisible(nCmdShow != SW_HIDE);
}

void CSkinDialog::SetControlId(int id, int newId)
{
    if (QWidget* control = FindSkinControl(id))
        SetDlgCtrlID(control, newId);
}

void CSkinDialog::AddDependentWindow(int buttonId, QWidget* wnd)
{
    if (auto* button = qobject_cast<CSkinButton*>(FindSkinControl(buttonId)))
        button->AddDependent(wnd);
}

int CSkinDialog::ControlIdFromHwnd(const QWidget* hwnd) const
{
    for (const QPointer<QWidget>& control : m_controls)
        if (control && control == hwnd)
            return GetDlgCtrlID(control);
    // A handle that is not among the replaced controls still gets its own id; null gives 0.
    return hwnd ? GetDlgCtrlID(hwnd) : 0;
}

void CSkinDialog::PaintFrame(CDC& dc, const CRect& client)
{
    // Records the painted size, from whose edges resizeEvent repaints.
    m_sizeLastClient = QSize(client.Width(), client.Height());
    dc.FillSolidRect(client, SkinPalette::kWindow);
    CRect inner = client;
    // A top-level panel is inset 8 pixels at the sides, by the caption height at the top, and at
    // the bottom by 38 with a footer or 8 without. A child with a footer loses 24 pixels at the
    // bottom.
    if (!m_bChildStyle)
        inner.DeflateRect(8, kCaptionHeight, 8, m_bFooter ? 38 : 8);
    else if (m_bFooter)
        inner.bottom -= 24;
    if (!m_bNoBorder) {
        if (!m_bChildStyle) {
            // The corner clip is saved and restored so the caption drawn next is not clipped.
            const int saved = dc.SaveDC();
            XtClipCorners(&dc, inner.left, inner.top, inner.right, inner.bottom);
            dc.FillSolidRect(inner, SkinPalette::kPanel);
            CRect frame = inner;
            frame.DeflateRect(2, 2);
            dc.FrameRect(frame, SkinPalette::kFrameOuter);
            frame.InflateRect(1, 1);
            dc.FrameRect(frame, SkinPalette::kFrameInner);
            dc.FrameRect(inner, SkinPalette::kBlack);
            dc.RestoreDC(saved);
        } else {
            dc.FillSolidRect(inner, SkinPalette::kPanel);
        }
    }
    if (!m_bChildStyle)
        PaintCaption(dc, client);
}

void CSkinDialog::PaintCaption(CDC& dc, const CRect& client)
{
    // A 7-pixel gradient under the 20-pixel caption strip fades the caption colour into the window
    // colour.
    const CRect band(client.left, client.top + 20, client.right, client.top + 27);
    FillGradientRect(&dc, &band, SkinPalette::kCaptionTop, SkinPalette::kWindow, false);
    CRect caption(client.left, client.top, client.right, client.top + 20);
    dc.FrameRect(caption, SkinPalette::kBlack);
    dc.FrameRect(client, SkinPalette::kBlack);
    const QFont oldFont = dc.SelectFont(m_fontCaption);
    dc.SetTextColor(SkinPalette::kWhite);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(windowTitle(), &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectFont(oldFont);
    // The close box's rectangle is set only here, at paint time, and the mouse handlers hit-test
    // against it.
    m_rcClose = CRect(client.right - 20, client.top + 4, client.right - 5, client.top + 16);
    PaintCloseBox(dc);
}

void CSkinDialog::PaintCloseBox(CDC& dc)
{
    // Each stroke of the X is two adjacent diagonals, so the cross is two pixels wide.
    const CPoint c = m_rcClose.CenterPoint();
    dc.SetPenColor(m_bCloseHover ? SkinPalette::kWhite : kCloseGlyph);
    dc.MoveTo(c.x - 4, c.y - 3);
    dc.LineTo(c.x + 3, c.y + 4);
    dc.MoveTo(c.x - 3, c.y - 3);
    dc.LineTo(c.x + 4, c.y + 4);
    dc.MoveTo(c.x - 4, c.y + 3);
    dc.LineTo(c.x + 3, c.y - 4);
    dc.MoveTo(c.x - 3, c.y + 3);
    dc.LineTo(c.x + 4, c.y - 4);
}

void CSkinDialog::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    PaintFrame(dc, CRect(0, 0, width(), height()));
}

void CSkinDialog::OnCloseBox()
{
    // Closing acts as Cancel, and a modeless dialog is then destroyed too.
    OnCancel();
    if (m_bModeless)
        DestroyWindow();
}

void CSkinDialog::mousePressEvent(QMouseEvent* event)
{
    CDialog::mousePressEvent(event);
    // Only a left press on a top-level window is handled, and the close box is tested before the
    // caption.
    if (m_bChildStyle || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (m_rcClose.PtInRect({pos.x(), pos.y()})) {
        OnCloseBox();
        return;
    }
    if (pos.y() < kCaptionHeight) {
        // The platform's own move is tried first. Where it is refused, the offset from the frame's
        // corner is kept and mouseMoveEvent moves the window by hand.
        if (windowHandle() && windowHandle()->startSystemMove())
            return;
        m_bDragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bChildStyle) {
        const QPoint pos = event->position().toPoint();
        const QRect box(m_rcClose.left, m_rcClose.top, m_rcClose.Width(), m_rcClose.Height());
        // Inside the box every move repaints it; outside it, only the first move after leaving
        // does.
        if (m_rcClose.PtInRect({pos.x(), pos.y()})) {
            m_bCloseHover = true;
            update(box);
        } else if (m_bCloseHover) {
            m_bCloseHover = false;
            update(box);
        }
        if (m_bDragging && (event->buttons() & Qt::LeftButton))
            move(event->globalPosition().toPoint() - m_dragOffset);
    }
    CDialog::mouseMoveEvent(event);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_bDragging = false;
    CDialog::mouseReleaseEvent(event);
}

void CSkinDialog::leaveEvent(QEvent* event)
{
    // Leaving the window also ends the hover look, or the box could stay lit.
    if (m_bCloseHover) {
        m_bCloseHover = false;
        update(QRect(m_rcClose.left, m_rcClose.top, m_rcClose.Width(), m_rcClose.Height()));
    }
    CDialog::leaveEvent(event);
}

void CSkinDialog::resizeEvent(QResizeEvent* event)
{
    const int cx = width();
    const int cy = height();
    const int lastWidth = m_sizeLastClient.width();
    const int lastHeight = m_sizeLastClient.height();
    // When the window grows, the last 30 columns and 40 rows of the old size are repainted out to
    // the new edges; an old width of 300, for example, repaints from x 270.
    if (cx > lastWidth || cy > lastHeight) {
        update(QRect(lastWidth - 30, 0, cx + 1 - (lastWidth - 30), cy));
        update(QRect(0, lastHeight - 40, cx, cy + 1 - (lastHeight - 40)));
    } else if (m_bFooter) {
        update(QRect(0, cy - 25, cx + 1, 25));
    }
    CDialog::resizeEvent(event);
    if (m_bChildStyle)
        SetTimer(1, 100);
}

void CSkinDialog::OnTimer(int id)
{
    KillTimer(id);
    update();
}

void CSkinDialog::OnDestroy()
{
    // The base deletes the control objects with the window's other controls.
    m_controls.clear();
    CDialog::OnDestroy();
}
