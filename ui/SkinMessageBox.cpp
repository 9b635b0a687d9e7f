/*
 * Builds the skinned message box. The constructor picks the standard or the long template by
 * whether the body fits the standard body box. OnInitDialog then fills in the caption, heading and
 * body, beeps by the type's icon bits, and turns the template's OK and Cancel buttons into the
 * requested pair. A button click ends the dialog with that button's id, while Help is swallowed.
 * SplitMessage serves both the template choice and the filling, so both see the same heading and
 * body.
 */
#include "ui/SkinMessageBox.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/MessageBeep.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"
#include "res/Resource.h"
#include "platform/qt/StaticText.h"
#include "res/StringTable.h"
#include "res/dialogs/DialogTemplates.h"
#include "ui/SkinButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace {
// A control's rectangle in pixels as its template places it.
QRect TemplateControlRect(int templateId, int controlId)
{
    // Template coordinates are dialog units and are converted to pixels. An unknown template or
    // control gives an empty rectangle.
    if (const DialogTemplate* dialog = FindDialogTemplate(templateId))
        for (const DialogControlRow& row : dialog->controls)
            if (row.id == controlId)
                return QRect(DluToPixelsX(row.x), DluToPixelsY(row.y), DluToPixelsX(row.w), DluToPixelsY(row.h));
    return {};
}

QString ResourceText(int id) { return QString::fromUtf8(LoadResourceString(id)); }

// Message texts are shown as they are: a file name with "&" must not lose it.
void SetPlainText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else
        SetWindowText(control, text);
}
}  // namespace

CSkinMessageBox::CSkinMessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type,
                                 unsigned helpId)
    : CSkinDialog(TemplateFor(text, caption.isEmpty() ? QApplication::applicationName() : caption), parent),
      m_strText(text), m_strCaption(caption), m_nType(type), m_nHelpId(helpId)
{
    if (m_strCaption.isEmpty())
        m_strCaption = QApplication::applicationName();
}

int CSkinMessageBox::TemplateFor(const QString& text, const QString& caption)
{
    QString heading;
    QString body;
    SplitMessage(text, caption, &heading, &body);
    const QRect box = TemplateControlRect(IDD_MESSAGEBOX, IDC_MSGBOX_BODY);
    const QFontMetrics metrics(QApplication::font());
    // This is how many lines the body box holds: a 52-pixel box at 13-pixel line spacing holds 4.
    // The max keeps a zero spacing from dividing by zero.
    const int lines = box.height() / std::max(1, metrics.lineSpacing());
    return CStaticText::ShowsWhole(body, metrics, box.width(), lines) ? IDD_MESSAGEBOX : IDD_MESSAGEBOX_LONG;
}

void CSkinMessageBox::SplitMessage(const QString& text, const QString& caption, QString* heading, QString* body)
{
    const qsizetype newline = text.indexOf(u'\n');
    // A newline at index 0 does not count, so "\nText" keeps the caption as the heading and the
    // whole text, newline included, as the body.
    if (newline >= 1) {
        *heading = text.left(newline);
        *body = text.mid(newline + 1);
    } else {
        *heading = caption;
        *body = text;
    }
}

bool CSkinMessageBox::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetWindowText(this, m_strCaption);
    QString heading;
    QString body;
    SplitMessage(m_strText, m_strCaption, &heading, &body);
    SetPlainText(GetDlgItem(IDC_MSGBOX_HEADING), heading);
    SetPlainText(GetDlgItem(IDC_MSGBOX_BODY), body);
    // The low four type bits choose the buttons and the next four the icon; only the icon bits
    // choose the sound.
    MessageBeep(m_nType & 0xF0);
    SetUpButtons();
    // Over the owner, not where the window system would put a new window.
    CenterWindow();
    return true;
}

void CSkinMessageBox::SetUpButtons()
{
    struct ButtonSet {
        int rightId, rightText, leftId, leftText;
    };
    ButtonSet set{};
    // Two buttons at most: Yes/No/Cancel shows Yes and No, Escape and the close box give Cancel.
    switch (m_nType & 0xF) {
    case MB_OKCANCEL: set = {IDOK, IDS_MSGBOX_OK, IDCANCEL, IDS_MSGBOX_CANCEL}; break;
    case MB_ABORTRETRYIGNORE: set = {IDIGNORE, IDS_MSGBOX_IGNORE, IDABORT, IDS_MSGBOX_ABORT}; break;
    case MB_YESNOCANCEL:
    case MB_YESNO: set = {IDYES, IDS_MSGBOX_YES, IDNO, IDS_MSGBOX_NO}; break;
    case MB_RETRYCANCEL: set = {IDRETRY, IDS_MSGBOX_RETRY, IDCANCEL, IDS_MSGBOX_CANCEL}; break;
    // MB_OK and any type not listed keep the template's OK button and hide Cancel.
    default: ShowControl(IDCANCEL, SW_HIDE); return;
    }
    // The template's Cancel button becomes the left button and its OK the right one; their texts
    // come from the string table.
    SetControlId(IDCANCEL, set.leftId);
    SetControlId(IDOK, set.rightId);
    SetControlText(set.rightId, ResourceText(set.rightText));
    SetControlText(set.leftId, ResourceText(set.leftText));
    if (m_nType & MB_DEFBUTTON2)
        MakeDefaultButton(set.leftId, set.rightId);
}

void CSkinMessageBox::MakeDefaultButton(int defaultId, int otherId)
{
    QWidget* other = GetDlgItem(otherId);
    QWidget* chosen = GetDlgItem(defaultId);
    if (!other || !chosen)
        return;
    // Both buttons get their type bits rewritten, the other as a plain push button and the chosen
    // one as the default, so only one stays default. A skinned button also receives the style
    // through SetButtonStyle.
    for (auto [button, style] : {std::pair{other, unsigned(BS_PUSHBUTTON)}, std::pair{chosen, unsigned(BS_DEFPUSHBUTTON)}}) {
        SetWindowStyle(button, (GetWindowStyle(button) & ~unsigned(BS_TYPEMASK)) | style, GetWindowExStyle(button));
        if (auto* skin = qobject_cast<CSkinButton*>(button))
            skin->SetButtonStyle(style);
    }
    // Enter answers the focused button first: the focus goes with the default.
    chosen->setFocus(Qt::OtherFocusReason);
}

bool CSkinMessageBox::OnCommand(int id)
{
    // Help is consumed without closing the box.
    if (id == IDHELP)
        return true;
    // Any other id ends the modal loop with that id, which DoModal returns to the caller; -1 goes
    // to the base handler.
    if (id != -1) {
        EndDialog(id);
        return true;
    }
    return CSkinDialog::OnCommand(id);
}

void CSkinMessageBox::keyPressEvent(QKeyEvent* event)
{
    if (ClickButtonForLetter(event))
        event->accept();
    else
        CSkinDialog::keyPressEvent(event);
}
