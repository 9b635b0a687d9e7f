/*
 * Builds the gallery dialog from a constant control table, then puts its skinned controls into
 * showcase states in OnInitDialog. The states are accent and highlight flags on two buttons, a
 * checked box and radio, two sliders linked to edits, a disabled slider tied to a check box, a
 * gradient laid over a static, a filled list and a progress bar at 60. The template goes to
 * CSkinDialog at construction, so the controls exist by the time OnInitDialog looks them up by id.
 * OnHScroll then keeps the progress bar following the first slider.
 */
#include "GalleryDialog.h"

#include "platform/qt/WinConstants.h"
#include "ui/SkinButton.h"

namespace {
// Style bits shared by the rows; kPush also goes to the sliders, edits and list, so they take part
// in tab order.
constexpr unsigned kChild = WS_CHILD | WS_VISIBLE;
constexpr unsigned kPush = kChild | WS_TABSTOP;
constexpr unsigned kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr unsigned kRadio = kChild | BS_AUTORADIOBUTTON;

// Each row gives id, kind, caption, position and size, style and extended style. WS_GROUP starts a
// new group, so Radio A to the disabled radio form one radio group, closed by the slider's
// WS_GROUP.
const DialogControlRow kRows[] = {
    {IDC_G_PUSH, ControlKind::Button, "&Normal", 8, 8, 50, 14, kPush | WS_GROUP, 0},
    {IDC_G_DEFAULT, ControlKind::Button, "&Default", 62, 8, 50, 14, kPush | BS_DEFPUSHBUTTON, 0},
    {IDC_G_DISABLED, ControlKind::Button, "Disabled", 116, 8, 50, 14, kPush | WS_DISABLED, 0},
    {IDC_G_ACCENT, ControlKind::Button, "S", 170, 8, 50, 14, kPush, 0},
    {IDC_G_HIGHLIGHTED, ControlKind::Button, "Filter: Color", 224, 8, 50, 14, kPush, 0},
    {IDC_G_ARROW, ControlKind::Button, ">", 278, 8, 12, 14, kPush, 0},
    {IDC_G_CHECK, ControlKind::Button, "Check box", 8, 28, 58, 10, kCheck | WS_GROUP, 0},
    {IDC_G_CHECKED, ControlKind::Button, "Checked", 70, 28, 58, 10, kCheck, 0},
    {IDC_G_CHECK_DISABLED, ControlKind::Button, "Disabled", 132, 28, 58, 10, kCheck | WS_DISABLED, 0},
    {IDC_G_TAG, ControlKind::Button, "Curves", 194, 27, 56, 12, kCheck | BS_CENTER, 0},
    {IDC_G_RADIO_A, ControlKind::Button, "Radio A", 8, 44, 58, 10, kRadio | WS_GROUP | WS_TABSTOP, 0},
    {IDC_G_RADIO_B, ControlKind::Button, "Radio B", 70, 44, 58, 10, kRadio, 0},
    {IDC_G_RADIO_DISABLED, ControlKind::Button, "Disabled", 132, 44, 58, 10, kRadio | WS_DISABLED, 0},
    {IDC_G_SLIDER, ControlKind::TrackBar, "", 8, 60, 150, 15, kPush | WS_GROUP, 0},
    {IDC_G_SLIDER_EDIT, ControlKind::Edit, "", 164, 61, 40, 12, kPush, WS_EX_CLIENTEDGE},
    {IDC_G_SLIDER_DISABLED, ControlKind::TrackBar, "", 210, 60, 110, 15, kPush, 0},
    {IDC_G_WHEEL, ControlKind::TrackBar, "", 8, 80, 150, 15, kPush, 0},
    {IDC_G_WHEEL_EDIT, ControlKind::Edit, "", 164, 81, 40, 12, kPush, WS_EX_CLIENTEDGE},
    {IDC_G_READONLY_EDIT, ControlKind::Edit, "read-only", 210, 81, 60, 12, kPush | ES_READONLY, WS_EX_CLIENTEDGE},
    {IDC_G_GRADIENT, ControlKind::Static, "", 8, 102, 150, 10, kChild, 0},
    {IDC_G_LIST, ControlKind::ListBox, "", 164, 100, 100, 40, kPush, WS_EX_CLIENTEDGE},
    {IDC_G_PROGRESS, ControlKind::Progress, "", 8, 120, 150, 13, kChild | WS_BORDER, 0},
    {IDC_G_FOOTER_CHECK, ControlKind::Button, "Footer check", 8, 212, 70, 10, kCheck | WS_GROUP, 0},
    {IDOK, ControlKind::Button, "OK", 220, 210, 50, 14, kPush | WS_GROUP | BS_DEFPUSHBUTTON, 0},
    {IDCANCEL, ControlKind::Button, "Cancel", 274, 210, 50, 14, kPush, 0},
};
// Template id 9000, 330 by 230 in the same units as the rows, so the OK and Cancel row (x 274,
// width 50) ends inside the 330 width.
const DialogTemplate kGalleryTemplate = {9000, 330, 230, WS_POPUP | WS_CAPTION, "Skin Gallery", kRows};
}  // namespace

// Only the template's address is passed, so it must outlive the dialog; a namespace-scope constant
// does.
CGalleryDialog::CGalleryDialog(QWidget* parent) : CSkinDialog(&kGalleryTemplate, parent) {}

bool CGalleryDialog::OnInitDialog()
{
    // The base call comes first because it makes the controls that FindSkinControl returns; the
    // static_cast below does no check, so each id used must be a Button row.
    CSkinDialog::OnInitDialog();
    auto button = [this](int id) { return static_cast<CSkinButton*>(FindSkinControl(id)); };
    // Accent and highlight together on one button, a combination the other buttons don't show.
    button(IDC_G_ACCENT)->m_bAccent = true;
    button(IDC_G_ACCENT)->m_bHighlighted = true;
    button(IDC_G_HIGHLIGHTED)->m_bHighlighted = true;
    button(IDC_G_CHECKED)->SetCheck(BST_CHECKED);
    button(IDC_G_RADIO_A)->SetCheck(BST_CHECKED);

    // The fourth argument is the starting position; GrabSliders restores exactly this range and
    // position.
    SetSliderRange(IDC_G_SLIDER, 0, 255, 96);
    LinkSliderEdit(IDC_G_SLIDER, IDC_G_SLIDER_EDIT, 1.0, 0);
    SetSliderPos(IDC_G_SLIDER, 96);
    SetSliderRange(IDC_G_SLIDER_DISABLED, 0, 100, 40);
    EnableSlider(IDC_G_SLIDER_DISABLED, false);
    // A true second argument is the mode that GrabSliders grabs under the name "slider-wheel".
    SetSliderDragMode(IDC_G_WHEEL, true, false, 0.5f);
    SetSliderRange(IDC_G_WHEEL, 0, 500, 150);
    LinkSliderEditFloat(IDC_G_WHEEL, IDC_G_WHEEL_EDIT, 100.0, 0);
    SetSliderPos(IDC_G_WHEEL, 150);
    AddDependentWindow(IDC_G_CHECK, GetSkinControl(IDC_G_SLIDER_DISABLED));

    // The bar is placed over the empty static row; the last argument true is the layout
    // GrabSmallControls saves as "gradient-horizontal", and false the vertical one.
    m_gradient.CreateOver(this, GetDlgItem(IDC_G_GRADIENT));
    m_gradient.SetColors(RGB(53, 59, 73), RGB(86, 152, 223), true);
    m_list.SubclassDlgItem(IDC_G_LIST, this);
    for (const char* item : {"Eye Catching", "Ultra-Contrast", "Smooth Compressor", "Auto-Adaptive"})
        m_list.AddString(QString::fromUtf8(item));
    // Selects the second entry, "Ultra-Contrast".
    m_list.SetCurSel(1);
    SubclassDlgItem(IDC_G_PROGRESS, &m_progress);
    // 60 is also the value GrabSmallControls puts back after its progress pictures.
    m_progress.SetPos(60);
    return true;
}

// Only the first slider with scroll code 8 moves the bar, scaled from 0..255 to 0..100 in integer
// steps: position 96 gives 96*100/255 = 37, position 255 gives 100.
void CGalleryDialog::OnHScroll(int code, unsigned, QWidget* sender)
{
    if (ControlIdFromHwnd(sender) == IDC_G_SLIDER && code == 8)
        m_progress.SetPos(GetSliderPos(IDC_G_SLIDER) * 100 / 255);
}
