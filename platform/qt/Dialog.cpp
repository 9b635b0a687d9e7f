/*
 * Builds a Qt dialog from a DialogTemplate and gives it Win32 dialog behaviour.
 * CreateWindowFromTemplate turns each row into a widget through the local factories, converts
 * dialog units to pixels, stores id, kind and style on the widget, and chains the tab order in row
 * order. m_items keeps the controls in template order and is what lookups, group navigation,
 * default-button search and mnemonics walk. m_members marks widgets that DestroyWindow hides but
 * does not delete. Clicks, Enter, Escape, the close box and posted scroll events all funnel into
 * the virtual OnCommand and OnHScroll handlers.
 */
#include "platform/qt/Dialog.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/HScrollEvent.h"
#include "platform/qt/ProgramIcon.h"
#include "platform/qt/StaticText.h"
#include "platform/qt/WinConstants.h"
#include "platform/qt/WindowText.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTextEdit>

#include <string_view>

#include <algorithm>

namespace {
bool IsCheckType(unsigned type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

QWidget* CreateButton(const DialogControlRow& row, QWidget* parent)
{
    // Only the type bits choose the widget class; any type that is not a group box, check box or
    // radio button becomes a QPushButton.
    const unsigned type = row.style & BS_TYPEMASK;
    if (type == BS_GROUPBOX)
        return new QGroupBox(parent);
    // All four check styles, two-state and three-state, become a QCheckBox.
    if (IsCheckType(type))
        return new QCheckBox(parent);
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
        return new QRadioButton(parent);
    auto* button = new QPushButton(parent);
    // Auto-default is off so focus never makes a push button the default; only BS_DEFPUSHBUTTON is
    // the default, which matches the search in DefaultButton.
    button->setAutoDefault(false);
    button->setDefault(type == BS_DEFPUSHBUTTON);
    return button;
}

QWidget* CreateStatic(const DialogControlRow& row, QWidget* parent)
{
    if ((row.style & SS_TYPEMASK) == SS_ICON) {
        auto* label = new QLabel(parent);
        // Icon 128 is the program's own, drawn at the template's place: 32 x 32 as the system
        // draws icons, smaller when the place is.
        const QIcon icon = row.text && std::string_view(row.text) == "128" ? ProgramIcon() : QApplication::windowIcon();
        // The icon is 32 pixels square, or smaller when the row's converted width or height is
        // smaller; for example, w = 20 dlu gives 30 pixels.
        const int side = std::min({32, DluToPixelsX(row.w), DluToPixelsY(row.h)});
        if (!icon.isNull())
            label->setPixmap(icon.pixmap(side, side));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    auto* label = new CStaticText(parent);
    Qt::Alignment align = Qt::AlignTop;
    switch (row.style & SS_TYPEMASK) {
    case SS_CENTER: align |= Qt::AlignHCenter; break;
    case SS_RIGHT: align |= Qt::AlignRight; break;
    default: align |= Qt::AlignLeft; break;
    }
    // SS_CENTERIMAGE replaces top alignment with vertical centring and keeps the horizontal
    // choice.
    if (row.style & SS_CENTERIMAGE)
        align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
    label->setAlignment(align);
    return label;
}

QWidget* CreateEdit(const DialogControlRow& row, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    if (row.style & ES_READONLY)
        edit->setReadOnly(true);
    // ES_CENTER takes precedence over ES_RIGHT; with neither, the line edit keeps its default
    // alignment.
    if (row.style & ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (row.style & ES_RIGHT)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QWidget* CreatePlainControl(const DialogControlRow& row, QWidget* parent)
{
    switch (row.kind) {
    case ControlKind::Button: return CreateButton(row, parent);
    case ControlKind::Edit: return CreateEdit(row, parent);
    case ControlKind::Static: return CreateStatic(row, parent);
    case ControlKind::TrackBar: return new QSlider(Qt::Horizontal, parent);
    case ControlKind::Progress: return new QProgressBar(parent);
    case ControlKind::ListBox: return new QListWidget(parent);
    case ControlKind::ComboBox: return new QComboBox(parent);
    case ControlKind::Custom: break;
    }
    // Custom rows get a plain QWidget, which a dialog can swap for its own widget through
    // SubclassDlgItem.
    return new QWidget(parent);
}

// Edits take every letter typed; so do lists and drop-down lists, which move to the item it
// starts.
bool TakesTyping(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

bool TakesFocus(ControlKind kind)
{
    // Static, progress and custom controls never take focus.
    return kind != ControlKind::Static && kind != ControlKind::Progress && kind != ControlKind::Custom;
}
}  // namespace

// The timer set calls OnTimer with the timer's id, so subclasses override OnTimer to handle
// timers.
CDialog::CDialog(const DialogTemplate* dialogTemplate, QWidget* parent)
    : QDialog(parent), m_template(dialogTemplate), m_timers(this, [this](int id) { OnTimer(id); })
{
}

CDialog::~CDialog() = default;

QWidget* CDialog::GetSafeOwner(QWidget* parent)
{
    // A child parent resolves to its top-level window; with no parent the active window is used,
    // and that may be null.
    if (parent)
        return parent->window();
    return QApplication::activeWindow();
}

bool CDialog::CreateWindowFromTemplate()
{
    if (!m_template)
        return false;
    // A second call while the window exists succeeds without building anything again.
    if (m_created)
        return true;
    const bool child = m_template->style & WS_CHILD;
    // A WS_CHILD template makes an embedded widget; any other template becomes a top-level dialog.
    setWindowFlags(child ? Qt::Widget : Qt::Dialog);
    SetWindowText(this, QString::fromUtf8(m_template->caption ? m_template->caption : ""));
    resize(DluToPixelsX(m_template->w), DluToPixelsY(m_template->h));
    PreSubclassWindow();
    // The lists are cleared before building, so m_items holds only this window's controls, one per
    // row, in row order.
    m_items.clear();
    m_members.clear();
    for (const DialogControlRow& row : m_template->controls)
        m_items.emplace_back(CreateControl(row));
    ApplyTabOrder();
    m_created = true;
    // The result is reset so that ModalResult describes only this window.
    m_modalResult = 0;
    return true;
}

QWidget* CDialog::CreateControl(const DialogControlRow& row)
{
    QWidget* control = CreatePlainControl(row, this);
    SetDlgCtrlID(control, row.id);
    SetControlKind(control, row.kind);
    SetWindowStyle(control, row.style, row.exStyle);
    control->setGeometry(DluToPixelsX(row.x), DluToPixelsY(row.y), DluToPixelsX(row.w), DluToPixelsY(row.h));
    // An icon static's text names its icon, so it is not set as window text.
    if (row.text && (row.kind != ControlKind::Static || (row.style & SS_TYPEMASK) != SS_ICON))
        SetWindowText(control, QString::fromUtf8(row.text));
    if (TakesFocus(row.kind))
        control->setFocusPolicy((row.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    else
        control->setFocusPolicy(Qt::NoFocus);
    control->setEnabled(!(row.style & WS_DISABLED));
    control->setVisible(row.style & WS_VISIBLE);
    ConnectCommand(control);
    return control;
}

void CDialog::ConnectCommand(QWidget* control)
{
    // Only buttons report commands; other widgets stay unconnected.
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button)
        return;
    connect(button, &QAbstractButton::clicked, this, [this, button]() {
        // The id is read at click time: dialogs may change it after creation.
        OnCommand(GetDlgCtrlID(button));
    });
}

void CDialog::ApplyTabOrder()
{
    QWidget* previous = nullptr;
    for (const QPointer<QWidget>& item : m_items) {
        // Deleted controls and those without tab focus are skipped, so each tab stop is linked to
        // the next tab stop in template order.
        if (!item || !(item->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, item);
        previous = item;
    }
}

void CDialog::ReplaceDlgItem(QWidget* old, QWidget* replacement)
{
    auto it = std::find(m_items.begin(), m_items.end(), old);
    // Nothing happens when old is not one of this dialog's items or when replacement is null.
    if (it == m_items.end() || !replacement)
        return;
    if (replacement->parentWidget() != this)
        replacement->setParent(this);
    SetDlgCtrlID(replacement, GetDlgCtrlID(old));
    SetControlKind(replacement, GetControlKind(old));
    SetWindowStyle(replacement, GetWindowStyle(old), GetWindowExStyle(old));
    replacement->setGeometry(old->geometry());
    replacement->setFocusPolicy(old->focusPolicy());
    // WA_ForceDisabled is set only when old itself was disabled, so a replacement is not disabled
    // just because an ancestor is. Visibility also uses old's own hidden state.
    replacement->setEnabled(!old->testAttribute(Qt::WA_ForceDisabled));
    // The replacement is stacked directly below old, so it takes old's z-order place once old is
    // deleted.
    replacement->stackUnder(old);
    SetWindowText(replacement, GetWindowText(old));
    replacement->setVisible(!old->isHidden());
    *it = replacement;
    // Members were already connected in SubclassDlgItem, so only non-members are connected here,
    // giving one command per click.
    if (!m_members.count(replacement))
        ConnectCommand(replacement);
    // old is deleted at once, and the tab chain is rebuilt with the replacement in old's slot.
    delete old;
    ApplyTabOrder();
}

bool CDialog::SubclassDlgItem(int id, QWidget* member)
{
    QWidget* old = GetDlgItem(id);
    if (!old || !member)
        return false;
    // The member is recorded first, so ReplaceDlgItem does not connect it a second time and
    // DestroyWindow only hides it.
    m_members.insert(member);
    ConnectCommand(member);
    ReplaceDlgItem(old, member);
    return true;
}

QWidget* CDialog::GetDlgItem(int id) const
{
    // When ids repeat, the first match in template order wins.
    for (const QPointer<QWidget>& item : m_items)
        if (item && GetDlgCtrlID(item) == id)
            return item;
    return nullptr;
}

std::vector<QWidget*> CDialog::DialogItems() const
{
    std::vector<QWidget*> items;
    for (const QPointer<QWidget>& item : m_items)
        if (item)
            items.push_back(item);
    return items;
}

QWidget* CDialog::GetNextDlgGroupItem(QWidget* control, bool previous) const
{
    const std::vector<QWidget*> items = DialogItems();
    const auto it = std::find(items.begin(), items.end(), control);
    if (it == items.end())
        return nullptr;
    const int index = static_cast<int>(it - items.begin());
    int first = index;
    // first walks back to the nearest control with WS_GROUP, or to item 0, and end walks forward
    // to the next WS_GROUP control, so the group is [first, end).
    while (first > 0 && !(GetWindowStyle(items[first]) & WS_GROUP))
        --first;
    int end = index + 1;
    while (end < static_cast<int>(items.size()) && !(GetWindowStyle(items[end]) & WS_GROUP))
        ++end;
    // Stepping past either end wraps inside the group. With a group spanning items 2..4, previous
    // from 2 gives 4 and next from 4 gives 2.
    int next = previous ? index - 1 : index + 1;
    if (next < first)
        next = end - 1;
    if (next >= end)
        next = first;
    return items[next];
}

int CDialog::DoModal()
{
    // Returns -1 when the window already exists, such as an open modeless one.
    if (m_created || !CreateWindowFromTemplate())
        return -1;
    if (!OnInitDialog()) {
        // Nothing to do: OnInitDialog's result only picks the focus in the original design.
    }
    // The flag tells EndDialog and DestroyWindow to finish exec with done instead of only hiding
    // the window.
    m_inModalLoop = true;
    const int result = exec();
    m_inModalLoop = false;
    m_modalResult = result;
    // The window is torn down after exec returns, so the same object can run DoModal again.
    DestroyWindow();
    return result;
}

bool CDialog::Create(QWidget* parent)
{
    if (m_created)
        return false;
    if (parent != parentWidget())
        setParent(parent, windowFlags());
    if (!CreateWindowFromTemplate())
        return false;
    // Unlike DoModal, the window is shown as soon as OnInitDialog returns.
    OnInitDialog();
    show();
    return true;
}

bool CDialog::DestroyWindow()
{
    if (!m_created)
        return false;
    // OnDestroy runs while the controls still exist, and timers stop before the controls go.
    OnDestroy();
    m_timers.KillAll();
    if (m_inModalLoop)
        done(m_modalResult);
    hide();
    for (const QPointer<QWidget>& item : m_items) {
        if (!item)
            continue;
        item->hide();
        // Surviving controls lose their id so lookups no longer match them. Members are only
        // hidden; other controls are deleted later by the event loop.
        SetDlgCtrlID(item, 0);
        if (!m_members.count(item))
            item->deleteLater();
    }
    m_items.clear();
    m_members.clear();
    m_created = false;
    return true;
}

void CDialog::EndDialog(int result)
{
    // The result is stored before the loop ends, so both DoModal's return value and ModalResult
    // carry it.
    m_modalResult = result;
    // A closed window receives nothing that was meant for it while it was open.
    m_bEnded = true;
    m_timers.KillAll();
    if (m_inModalLoop)
        done(result);
    else
        hide();
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Every other id returns false, so subclasses handle their own ids and pass the rest to this base.
bool CDialog::OnCommand(int id)
{
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialog::OnHScroll(int, unsigned, QWidget*) {}

void CDialog::OnTimer(int) {}

void CDialog::SetTimer(int id, int ms) { m_timers.SetTimer(id, ms); }

void CDialog::KillTimer(int id) { m_timers.KillTimer(id); }

bool CDialog::IsTimerRunning(int id) const { return m_timers.IsTimerRunning(id); }

bool CDialog::event(QEvent* event)
{
    // Showing the window again clears the ended flag, so scroll events are delivered again.
    if (event->type() == QEvent::Show)
        m_bEnded = false;
    if (event->type() == CHScrollEvent::EventType()) {
        // Scroll events that arrive after EndDialog are dropped while the window stays hidden.
        if (m_bEnded && !isVisible())
            return true;
        auto* scroll = static_cast<CHScrollEvent*>(event);
        OnHScroll(scroll->Code(), scroll->Value(), scroll->Sender());
        // The virtual handler runs before the signal, and the unsigned value is cast to int for
        // the signal.
        emit HScrolled(scroll->Code(), static_cast<int>(scroll->Value()), scroll->Sender());
        return true;
    }
    return QDialog::event(event);
}

QWidget* CDialog::DefaultButton() const
{
    for (QWidget* item : DialogItems()) {
        // Only a visible, enabled BS_DEFPUSHBUTTON qualifies, and the first one in template order
        // wins.
        if (GetControlKind(item) == ControlKind::Button && (GetWindowStyle(item) & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            item->isVisible() && item->isEnabled())
            return item;
    }
    return nullptr;
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        const unsigned focusType = focus ? GetWindowStyle(focus) & BS_TYPEMASK : 0;
        const bool focusIsPushButton = focus && GetControlKind(focus) == ControlKind::Button &&
                                       (focusType == BS_PUSHBUTTON || focusType == BS_DEFPUSHBUTTON);
        // Enter clicks the focused push button if there is one, otherwise the default button. With
        // neither, IDOK goes to OnCommand, and the key is accepted so QDialog does not handle it
        // too.
        QWidget* target = focusIsPushButton ? focus : DefaultButton();
        if (auto* button = qobject_cast<QAbstractButton*>(target))
            button->click();
        else
            OnCommand(IDOK);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CDialog::ClickButtonForLetter(const QKeyEvent* event)
{
    // Shift and keypad modifiers are ignored, so capitals and keypad digits still match. Any other
    // modifier, text that is not a single letter or digit, or a focused control that takes typing
    // returns false.
    const Qt::KeyboardModifiers held = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held != Qt::NoModifier || event->text().size() != 1 || !event->text().front().isLetterOrNumber() ||
        TakesTyping(focusWidget()))
        return false;
    // The key is compared, as Alt plus the key, with the mnemonic derived from each button's
    // &-marked text.
    const QKeySequence typed(QKeyCombination(Qt::AltModifier, Qt::Key(event->key())));
    for (QWidget* item : DialogItems()) {
        auto* button = qobject_cast<QAbstractButton*>(item);
        if (button && button->isVisible() && button->isEnabled() && QKeySequence::mnemonic(button->text()) == typed) {
            button->click();
            return true;
        }
    }
    return false;
}

// Escape and accept are routed through OnCommand, so OnCancel and OnOK overrides decide whether
// the dialog ends.
void CDialog::reject() { OnCommand(IDCANCEL); }

void CDialog::accept() { OnCommand(IDOK); }

void CDialog::closeEvent(QCloseEvent* event)
{
    // The system close behaves as IDCANCEL; the handler decides whether the window goes.
    event->ignore();
    if (HasModalChild())
        return;  // the window manager's close reached the owner of an open modal window
    OnCommand(IDCANCEL);
}

bool CDialog::HasModalChild() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    // Having no modal widget, or being the modal widget itself, does not count as having a modal
    // child.
    if (!modal || modal == this)
        return false;
    // Walks up the modal widget's parent chain looking for this dialog.
    for (const QWidget* w = modal->parentWidget(); w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void CDialog::CenterWindow(QWidget* owner)
{
    QWidget* over = owner ? owner->window() : parentWidget() ? parentWidget()->window() : nullptr;
    if (!over || over == this)
        return;
    QPoint at = over->geometry().center() - QPoint(width() / 2, height() / 2);
    // Never with the caption off the screen, wherever the owner is.
    if (const QScreen* screen = over->screen()) {
        const QRect area = screen->availableGeometry();
        // std::max keeps the upper bound at least the lower bound when the dialog is larger than
        // the area, so its top-left corner stays on screen. For a work area 1920 wide and a dialog
        // 400 wide, x is kept within 0..1520.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    move(at);
}
