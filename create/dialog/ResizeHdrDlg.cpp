/*
 * Edits the new width and height of an HDR image, in pixels and in percent and with a slider, over
 * the dialog's resize model. Typing in a field passes its number to the matching model handler,
 * then rewrites the other fields and the slider from the model, and moving the slider rewrites all
 * four fields. m_bUpdating keeps the texts written here from re-entering the handlers. OK reads
 * every field again and closes only when the size check passes.
 */
#include "create/dialog/ResizeHdrDlg.h"

#include "create/dialog/DialogItemAccess.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "ui/DataExchange.h"
#include "ui/SkinButton.h"

#include <QLineEdit>

#include <climits>
#include <cstdlib>
#include <utility>

namespace {
constexpr char kSizeMessage[] =
    "Invalid size\nWidth and height must be 1 to 65535 pixels, and the picture at most 536870912 pixels.";

CSkinButton* Button(const CSkinDialog* dialog, int id) { return qobject_cast<CSkinButton*>(dialog->GetSkinControl(id)); }
}  // namespace

CResizeHdrDlg::CResizeHdrDlg(QWidget* parent) : CSkinDialog(IDD_RESIZE_HDR, parent) {}

CResizeHdrDlg::CResizeHdrDlg(int origWidth, int origHeight, QWidget* parent) : CResizeHdrDlg(parent)
{
    m_nOrigWidth = origWidth;
    m_nOrigHeight = origHeight;
}

int CResizeHdrDlg::GetEditInt(int id) const
{
    const QWidget* field = GetDlgItem(id);
    // A missing field reads as 0.
    if (!field)
        return 0;
    // atoi's reading, saturating instead of overflowing.
    const long value = std::strtol(GetWindowText(field).toLatin1().constData(), nullptr, 10);
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value);
}

void CResizeHdrDlg::SetEditInt(int id, int value) { SetDlgItemText(*this, id, QString::number(value)); }

bool CResizeHdrDlg::OnInitDialog()
{
    // The model starts at the original size before the base setup, so ShowModel below writes those
    // numbers into the fields.
    StartAtOriginalSize();
    CSkinDialog::OnInitDialog();
    SubclassDlgItem(IDC_RESIZE_INTERPOLATION, &m_captionInterpolation);
    ConnectField(IDC_RESIZE_WIDTH_PERCENT, &CResizeHdrDlg::OnChangeWidthPercent);
    ConnectField(IDC_RESIZE_HEIGHT_PERCENT, &CResizeHdrDlg::OnChangeHeightPercent);
    ConnectField(IDC_RESIZE_WIDTH, &CResizeHdrDlg::OnChangeWidthPixels);
    ConnectField(IDC_RESIZE_HEIGHT, &CResizeHdrDlg::OnChangeHeightPixels);
    ShowModel();
    if (CSkinButton* ratio = Button(this, IDC_RESIZE_PRESERVE_RATIO))
        ratio->SetCheck(m_bPreserveRatio ? BST_CHECKED : BST_UNCHECKED);
    // Without bicubic the choice falls back to smooth, which is also the button checked for any
    // value other than 1.
    if (!m_bBicubicAllowed)
        m_nInterpolation = 0;
    if (CSkinButton* choice = Button(this, m_nInterpolation == 1 ? IDC_RESIZE_BICUBIC : IDC_RESIZE_SMOOTH))
        choice->SetCheck(BST_CHECKED);
    EnableControl(IDC_RESIZE_BICUBIC, m_bBicubicAllowed);
    SetSliderRange(IDC_RESIZE_SLIDER, kSliderMin, kSliderMax, kSliderMax);
    // The width field is the first control that takes the focus.
    if (QWidget* width = GetDlgItem(IDC_RESIZE_WIDTH)) {
        width->setFocus(Qt::TabFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(width))
            edit->selectAll();
    }
    return false;
}

void CResizeHdrDlg::ConnectField(int id, void (CResizeHdrDlg::*handler)())
{
    // A field that is not a line edit gets no handler.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
        connect(edit, &QLineEdit::textChanged, this, handler);
}

void CResizeHdrDlg::ShowModel(int keptField)
{
    // The old flag is restored rather than cleared, so a call from inside OnFieldChanged leaves
    // that handler's guard set.
    const bool updating = m_bUpdating;
    m_bUpdating = true;
    for (const auto& [fieldId, value] : {std::pair{IDC_RESIZE_WIDTH_PERCENT, m_nWidthPercent},
                                          std::pair{IDC_RESIZE_HEIGHT_PERCENT, m_nHeightPercent},
                                          std::pair{IDC_RESIZE_WIDTH, m_nWidth}, std::pair{IDC_RESIZE_HEIGHT, m_nHeight}})
        if (fieldId != keptField)
            SetEditInt(fieldId, value);
    m_bUpdating = updating;
}

void CResizeHdrDlg::OnHScroll(int code, unsigned pos, QWidget* sender)
{
    CSkinDialog::OnHScroll(code, pos, sender);
    if (ControlIdFromHwnd(sender) != IDC_RESIZE_SLIDER)
        return;
    OnSliderPosition(GetSliderPos(IDC_RESIZE_SLIDER));
    ShowModel();
}

void CResizeHdrDlg::OnFieldChanged(int id, void (CResizeHdrModel::*handler)(int))
{
    // Ignores text changes made by ShowModel or by this handler itself.
    if (m_bUpdating)
        return;
    (this->*handler)(GetEditInt(id));
    // Only the fields the model changed are rewritten: the one being typed into keeps its text.
    m_bUpdating = true;
    // Typing 50 into the width percent, for example, rewrites the other three fields from the
    // model but leaves that field, and the cursor in it, as typed.
    ShowModel(id);
    SetSliderPos(IDC_RESIZE_SLIDER, SliderPosition());
    m_bUpdating = false;
}

void CResizeHdrDlg::OnChangeWidthPercent() { OnFieldChanged(IDC_RESIZE_WIDTH_PERCENT, &CResizeHdrModel::OnWidthPercent); }

void CResizeHdrDlg::OnChangeHeightPercent()
{
    OnFieldChanged(IDC_RESIZE_HEIGHT_PERCENT, &CResizeHdrModel::OnHeightPercent);
}

void CResizeHdrDlg::OnChangeWidthPixels() { OnFieldChanged(IDC_RESIZE_WIDTH, &CResizeHdrModel::OnWidthPixels); }

void CResizeHdrDlg::OnChangeHeightPixels() { OnFieldChanged(IDC_RESIZE_HEIGHT, &CResizeHdrModel::OnHeightPixels); }

bool CResizeHdrDlg::OnCommand(int id)
{
    if (id == IDC_RESIZE_PRESERVE_RATIO) {
        if (CSkinButton* ratio = Button(this, IDC_RESIZE_PRESERVE_RATIO))
            m_bPreserveRatio = ratio->GetCheck() != 0;
        return true;
    }
    return CSkinDialog::OnCommand(id);
}

bool CResizeHdrDlg::ReadFields()
{
    // Typed values count even where no change notification came.
    int* const members[] = {&m_nWidth, &m_nWidthPercent, &m_nHeight, &m_nHeightPercent};
    const int ids[] = {IDC_RESIZE_WIDTH, IDC_RESIZE_WIDTH_PERCENT, IDC_RESIZE_HEIGHT, IDC_RESIZE_HEIGHT_PERCENT};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> value = ExchangeInt(this, ids[i]);
        if (!value)
            return false;
        *members[i] = *value;
    }
    if (CSkinButton* ratio = Button(this, IDC_RESIZE_PRESERVE_RATIO))
        m_bPreserveRatio = ratio->GetCheck() != 0;
    if (CSkinButton* bicubic = Button(this, IDC_RESIZE_BICUBIC))
        m_nInterpolation = bicubic->GetCheck() ? 1 : 0;
    return true;
}

void CResizeHdrDlg::FailSize(SizeField field)
{
    // Any field other than Height points the user at the width field.
    FailField(this, field == SizeField::Height ? IDC_RESIZE_HEIGHT : IDC_RESIZE_WIDTH, kSizeMessage);
}

void CResizeHdrDlg::OnOK()
{
    if (!ReadFields())
        return;
    // A size that CheckSize rejects keeps the dialog open with the message; a field that fails to
    // read returns earlier, before the check.
    if (const SizeField field = CheckSize(); field != SizeField::None) {
        FailSize(field);
        return;
    }
    CSkinDialog::OnOK();
}
