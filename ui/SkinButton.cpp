/*
 * Paints push buttons, check boxes and radio buttons in the skin's colours, and keeps the check
 * state in m_bChecked rather than in QAbstractButton's checked property. PreSubclassWindow turns
 * the template style into look flags. A click runs OnClicked, which checks or toggles the button,
 * clears the other radios of its group and enables or disables the dependent windows. The event
 * handlers keep the hover flag, and each paint copies the press, focus and enable state into flags
 * in DrawItem before picking a look table by priority.
 */
#include "ui/SkinButton.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/Dialog.h"
#include "platform/qt/FillGradientRect.h"
#include "platform/qt/OffscreenDC.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/XtDraw.h"
#include "ui/SkinPalette.h"
#include "ui/SkinSlider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QRadioButton>

namespace {
// Gradient colours of a push button body, top to bottom, with its outer and inner frame colours.
struct BodyLook {
    COLORREF top, bottom, outer, inner;
};

constexpr BodyLook kDisabledBody{RGB(151, 155, 167), RGB(111, 116, 130), RGB(63, 67, 76), RGB(128, 133, 148)};
constexpr BodyLook kPressedBody{RGB(192, 216, 239), RGB(98, 140, 176), RGB(30, 31, 32), RGB(140, 188, 230)};
constexpr BodyLook kAccentHoverBody{RGB(222, 169, 165), RGB(189, 82, 89), RGB(30, 31, 32), RGB(239, 109, 107)};
constexpr BodyLook kAccentFocusBody{RGB(231, 181, 182), RGB(189, 115, 118), RGB(30, 31, 32), RGB(231, 143, 140)};
constexpr BodyLook kHoverBody{RGB(174, 205, 224), RGB(68, 120, 183), RGB(30, 31, 32), RGB(106, 165, 236)};
constexpr BodyLook kNormalBody{RGB(205, 207, 213), RGB(125, 129, 139), RGB(30, 31, 32), RGB(159, 163, 176)};

// Look of a check or radio box: a gradient or flat fill, a frame colour, and whether the tick or
// dot is drawn, which only the checked looks do.
struct BoxLook {
    bool gradient;
    COLORREF top, bottom, frame;
    bool glyph;
};

constexpr BoxLook kBoxDisabled{false, RGB(132, 137, 150), RGB(132, 137, 150), RGB(108, 113, 132), false};
constexpr BoxLook kBoxCheckedHover{true, RGB(209, 242, 255), RGB(108, 160, 223), RGB(70, 71, 72), true};
constexpr BoxLook kBoxChecked{true, RGB(169, 202, 243), RGB(68, 121, 183), RGB(30, 31, 32), true};
constexpr BoxLook kBoxHover{true, RGB(204, 207, 216), RGB(157, 161, 173), RGB(70, 71, 72), false};
constexpr BoxLook kBoxNormal{true, RGB(179, 182, 191), RGB(132, 136, 148), RGB(30, 31, 32), false};

constexpr COLORREF kDisabledText = RGB(156, 160, 170);
constexpr COLORREF kFooterText = RGB(200, 202, 204);
constexpr COLORREF kTagHover = RGB(101, 167, 248);
constexpr COLORREF kTagChecked = RGB(86, 152, 233);
constexpr COLORREF kTagNormal = RGB(146, 148, 149);

// The tick: columns 3..9, three pixels each, starting at these rows.
constexpr int kTickStartRows[] = {4, 5, 6, 5, 4, 3, 2};

// For group walks, a radio is either a skin button with the radio look or a plain Qt radio button;
// anything else ends the walk.
bool IsRadio(const QWidget* widget)
{
    if (auto* button = qobject_cast<const CSkinButton*>(widget))
        return button->m_bRadioLook;
    return qobject_cast<const QRadioButton*>(widget) != nullptr;
}

// Skin buttons are unchecked through SetCheck, so their dependents follow.
void Uncheck(QWidget* widget)
{
    if (auto* button = qobject_cast<CSkinButton*>(widget))
        button->SetCheck(BST_UNCHECKED);
    else if (auto* radio = qobject_cast<QRadioButton*>(widget))
        radio->setChecked(false);
}
}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Connected first, so the button's own handling runs before the dialog hears the click.
    connect(this, &QAbstractButton::clicked, this, &CSkinButton::OnClicked);
}

void CSkinButton::PreSubclassWindow()
{
    // The low five bits are read as the button type, so only an exact BS_DEFPUSHBUTTON sets the
    // default flag. The enable state read here is the baseline that changeEvent compares against.
    const unsigned style = GetWindowStyle(this);
    m_bCheckLook = (style & 2) != 0;
    m_bRadioLook = (style & 9) == 9 || (style & 4) != 0;
    m_bDefault = (style & 0x1F) == BS_DEFPUSHBUTTON;
    m_bExplicitlyDisabled = testAttribute(Qt::WA_ForceDisabled);
}

QSize CSkinButton::sizeHint() const { return {75, 23}; }

void CSkinButton::AddDependent(QWidget* wnd) { m_dependents.emplace_back(wnd); }

void CSkinButton::SetCheckState(bool checked, bool redraw)
{
    // Plain push buttons keep no check state, so the call does nothing for them, dependents
    // included, and dependents follow even when redraw is false.
    if (!m_bCheckLook && !m_bRadioLook)
        return;
    m_bChecked = checked;
    if (redraw)
        update();
    EnableDependents(m_bChecked);
}

// An indeterminate state counts as checked, so GetCheck then reports 1.
void CSkinButton::SetCheck(int state) { SetCheckState(state == BST_CHECKED || state == BST_INDETERMINATE, true); }

void CSkinButton::SetButtonStyle(unsigned style)
{
    // Only the push-button types change the default flag; other types change no flag but still
    // repaint.
    const unsigned type = style & 0x1F;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        m_bDefault = type == BS_DEFPUSHBUTTON;
    update();
}

void CSkinButton::EnableDependents(bool enable)
{
    // The entries are weak pointers, so a dependent destroyed meanwhile is skipped; sliders are
    // switched through their own SetEnabled.
    for (const QPointer<QWidget>& dependent : m_dependents) {
        if (!dependent)
            continue;
        if (auto* slider = qobject_cast<CSkinSlider*>(dependent))
            slider->SetEnabled(enable);
        else
            dependent->setEnabled(enable);
    }
}

void CSkinButton::ClearHover()
{
    if (m_bHover) {
        m_bHover = false;
        update();
    }
}

void CSkinButton::UncheckGroup(bool previous)
{
    // The walk needs the dialog's group order, so a button outside a CDialog clears nothing.
    auto* dialog = qobject_cast<CDialog*>(parentWidget());
    if (!dialog)
        return;
    QWidget* next = dialog->GetNextDlgGroupItem(this, previous);
    // Capping the steps at the number of dialog items ends the walk even if the group order cycles
    // without coming back to this button.
    const std::size_t limit = dialog->DialogItems().size();
    for (std::size_t steps = 0; next && next != this && steps < limit; ++steps) {
        // A non-radio item ends the walk; an item with WS_GROUP is unchecked first and then ends
        // it.
        if (!IsRadio(next))
            break;
        Uncheck(next);
        if (GetWindowStyle(next) & WS_GROUP)
            break;
        next = dialog->GetNextDlgGroupItem(next, previous);
    }
}

void CSkinButton::OnClicked()
{
    // A radio checks itself and clears the rest of its group forwards, and also backwards unless
    // it starts the group.
    if (m_bRadioLook) {
        SetCheck(BST_CHECKED);
        UncheckGroup(false);
        if (!(GetWindowStyle(this) & WS_GROUP))
            UncheckGroup(true);
        // Unchecking the neighbours disables their dependents, so a window shared with this radio
        // is enabled again here, last.
        EnableDependents(m_bChecked);
    }
    setFocus(Qt::MouseFocusReason);
    // A check box flips its own flag on each click.
    if (m_bCheckLook) {
        m_bChecked = !m_bChecked;
        EnableDependents(m_bChecked);
        update();
    }
    ClearHover();
}

bool CSkinButton::LeftButtonHeldElsewhere() const
{
    // True while the left button is held for a drag that began elsewhere, so passing over this
    // button does not light it.
    return (QApplication::mouseButtons() & Qt::LeftButton) && !m_bHover && !isDown();
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (LeftButtonHeldElsewhere())
        return;
    if (!m_bHover) {
        m_bHover = true;
        update();
    }
}

void CSkinButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    ClearHover();
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    // Qt keeps sending moves to a pressed button after the pointer has left it, so leaving is also
    // detected here.
    if (!rect().contains(event->position().toPoint())) {
        ClearHover();
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && !m_bHover)
        return;
    if (!m_bHover) {
        m_bHover = true;
        update();
    }
}

void CSkinButton::mousePressEvent(QMouseEvent* event)
{
    if (m_bArrow)
        update();
    QAbstractButton::mousePressEvent(event);
}

void CSkinButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    auto* dialog = qobject_cast<CDialog*>(parentWidget());
    if (!m_bRadioLook || !arrow || !dialog) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    // Left and Up walk backwards through the group; Right and Down walk forwards.
    const bool previous = key == Qt::Key_Left || key == Qt::Key_Up;
    const std::size_t limit = dialog->DialogItems().size();
    QWidget* next = dialog->GetNextDlgGroupItem(this, previous);
    // Disabled, hidden and non-skin items are skipped. click() on the radio that is reached runs
    // its OnClicked, which checks it and clears the rest of the group.
    for (std::size_t steps = 0; next && next != this && steps < limit; ++steps) {
        auto* radio = qobject_cast<CSkinButton*>(next);
        if (radio && radio->m_bRadioLook && radio->isEnabled() && radio->isVisible()) {
            radio->setFocus(Qt::TabFocusReason);
            radio->click();
            break;
        }
        next = dialog->GetNextDlgGroupItem(next, previous);
    }
    // The key is consumed even when no radio is reached, so the dialog never sees it.
    event->accept();
}

void CSkinButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    ClearHover();
}

void CSkinButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        ClearHover();
    } else if (event->type() == QEvent::EnabledChange) {
        // Only the button's own enable state counts, not a disabled owner window.
        const bool explicitlyDisabled = testAttribute(Qt::WA_ForceDisabled);
        // An unchanged state returns early, so dependents are not set again on every enable change
        // of the owner.
        if (explicitlyDisabled == m_bExplicitlyDisabled)
            return;
        m_bExplicitlyDisabled = explicitlyDisabled;
        if (explicitlyDisabled)
            ClearHover();
        EnableDependents(!explicitlyDisabled);
    }
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    COffscreenDC dc(this);
    dc.SelectFont(font());
    dc.SetBkMode(TRANSPARENT);
    DrawItem(dc, CRect(0, 0, width(), height()));
}

void CSkinButton::DrawItem(CDC& dc, const CRect& rect)
{
    m_bPressed = isDown();
    m_bFocused = hasFocus();
    m_bDisabled = !isEnabled();
    if (m_bCheckLook || m_bRadioLook)
        DrawCheckOrRadio(dc, rect);
    else
        DrawPushButton(dc, rect);
}

void CSkinButton::DrawPushButton(CDC& dc, const CRect& rect)
{
    dc.FillSolidRect(rect, m_bFooter ? SkinPalette::kWindow : SkinPalette::kPanel);
    // A button labelled ">" is drawn as an arrow, and the flag set here makes later presses
    // repaint it.
    if (text() == QStringLiteral(">")) {
        m_bArrow = true;
        DrawArrow(dc, rect);
        return;
    }
    const bool focusLook = m_bFocused || m_bHighlighted;
    // The first matching state wins: disabled, pressed, accent hovered, accent focused, plain
    // accent, hovered, and last focused or highlighted, which borrows the pressed look.
    const BodyLook* look = &kNormalBody;
    if (m_bDisabled)
        look = &kDisabledBody;
    else if (m_bPressed)
        look = &kPressedBody;
    else if (m_bAccent && m_bHover)
        look = &kAccentHoverBody;
    else if (m_bAccent && focusLook)
        look = &kAccentFocusBody;
    else if (m_bAccent)
        look = &kNormalBody;
    else if (m_bHover)
        look = &kHoverBody;
    else if (focusLook)
        look = &kPressedBody;
    CRect body = rect;
    // The body leaves three panel rows above and below, so a 23-pixel button has a 17-pixel body.
    body.DeflateRect(0, 3);
    FillGradientRect(&dc, &body, look->top, look->bottom, false);
    dc.FrameRect(body, look->outer);
    CRect inner = body;
    inner.DeflateRect(1, 1);
    dc.FrameRect(inner, look->inner);
    CRect textRect = body;
    DrawButtonText(&dc, text(), rect, &textRect, m_bPressed, m_bDisabled);
}

void CSkinButton::DrawArrow(CDC& dc, const CRect& rect)
{
    CRect a = rect;
    if (m_bPressed)
        a.OffsetRect(1, 1);
    const int cy = a.top + (a.bottom - a.top) / 2;
    COLORREF color = SkinPalette::kBlack;
    if (m_bDisabled)
        color = ColorRefFromColor(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    else if (m_bHover)
        color = SkinPalette::kWhite;
    // Four one-pixel columns, 7, 5, 3 and 1 pixels tall around the centre row, form a
    // right-pointing triangle whose last column is at right - 2.
    for (int column = 0; column < 4; ++column) {
        const int half = 3 - column;
        dc.FillSolidRect(a.right - 5 + column, cy - half, 1, 2 * half + 1, color);
    }
}

void CSkinButton::DrawCheckOrRadio(CDC& dc, const CRect& rect)
{
    m_bPressed = m_bPressed || m_bChecked;
    dc.FillSolidRect(rect, m_bFooter ? SkinPalette::kWindow : SkinPalette::kPanel);
    // The box is 12 by 12 pixels, two below the top. A radio shrinks it to 10 by 10 with clipped
    // corners, and its dot is the inner 4 by 4.
    CRect box(rect.left, rect.top + 2, rect.left + 12, rect.top + 14);
    // The clip is saved and restored around the box, so the label is not clipped to it.
    const int saved = dc.SaveDC();
    if (m_bRadioLook) {
        box.DeflateRect(1, 1);
        XtClipCorners(&dc, box.left, box.top, box.right, box.bottom);
    }
    const BoxLook* look = &kBoxNormal;
    if (m_bDisabled)
        look = &kBoxDisabled;
    else if (m_bChecked && m_bHover)
        look = &kBoxCheckedHover;
    else if (m_bChecked)
        look = &kBoxChecked;
    else if (m_bHover)
        look = &kBoxHover;
    if (look->gradient)
        FillGradientRect(&dc, &box, look->top, look->bottom, false);
    else
        dc.FillSolidRect(box, look->top);
    dc.FrameRect(box, look->frame);
    if (look->glyph && m_bRadioLook) {
        CRect dot = box;
        dot.DeflateRect(3, 3);
        XtClipCorners(&dc, dot.left, dot.top, dot.right, dot.bottom);
        dc.FillSolidRect(dot, look->frame);
    } else if (look->glyph) {
        // Each tick column is three pixels tall from its row in kTickStartRows; column 0, for
        // example, covers rows 4 to 6 below the box top.
        for (int column = 0; column < 7; ++column)
            dc.FillSolidRect(box.left + 3 + column, box.top + kTickStartRows[column], 1, 3, look->frame);
    }
    dc.RestoreDC(saved);
    if (!text().isEmpty()) {
        CRect textRect(box.right, rect.top, rect.right, rect.bottom);
        DrawButtonText(&dc, text(), rect, &textRect, m_bPressed, m_bDisabled);
    }
}

void CSkinButton::DrawButtonText(CDC* dc, const QString& text, const CRect&, CRect* textRect, bool, bool disabled)
{
    const bool pushLook = !m_bCheckLook && !m_bRadioLook;
    // BS_RIGHT on a check box or radio gives the tag look: the text rectangle is filled with a tag
    // colour and the text is white and centred.
    const bool tagStyle = GetWindowStyle(this) & BS_RIGHT;
    if (pushLook) {
        CRect measured = *textRect;
        // DT_CALCRECT only measures. The measured rectangle is then centred in textRect: a width
        // of 75 with 41-pixel text gives an offset of 17.
        dc->DrawText(text, &measured, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
        const int dx = (textRect->Width() - measured.Width()) / 2;
        const int dy = (textRect->Height() - measured.Height()) / 2;
        measured.OffsetRect(textRect->left - measured.left + dx, textRect->top - measured.top + dy);
        *textRect = measured;
    } else {
        // Check and radio labels start 6 pixels right of the box and 1 pixel down.
        textRect->OffsetRect(6, 1);
    }
    dc->SetBkMode(TRANSPARENT);
    unsigned format = DT_WORDBREAK;
    if (disabled) {
        dc->SetTextColor(kDisabledText);
        // Disabled text is centred only for push buttons and tag-style check boxes; other check
        // boxes and radios stay left-aligned.
        if (pushLook || (m_bCheckLook && tagStyle))
            format = DT_CENTER | DT_WORDBREAK;
    } else if (pushLook) {
        dc->SetTextColor(SkinPalette::kBlack);
        format = DT_CENTER | DT_WORDBREAK;
    } else {
        COLORREF color = SkinPalette::kBlack;
        // Footer labels are light grey and turn white under the pointer.
        if (m_bFooter)
            color = m_bHover ? SkinPalette::kWhite : kFooterText;
        if (tagStyle) {
            dc->FillSolidRect(*textRect, m_bHover ? kTagHover : m_bChecked ? kTagChecked : kTagNormal);
            color = SkinPalette::kWhite;
            format = DT_CENTER | DT_WORDBREAK;
        }
        dc->SetTextColor(color);
    }
    dc->DrawText(text, textRect, format);
}
