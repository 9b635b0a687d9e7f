/*
 * Holds a dialog still through a final render with an application-wide event filter. The outermost
 * Begin installs it, and the matching End or the destructor removes it. While it is installed,
 * scroll notifications sent to the dialog are stored and posted again afterwards. Mouse and key
 * input aimed at the dialog or its non-modal children is swallowed, except clicks on the dialog
 * itself and its IDCANCEL control.
 */
#include "tonemap/dialog/FinalRenderGuard.h"

#include "platform/base/MessageBox.h"
#include "platform/qt/Dialog.h"
#include "platform/qt/HScrollEvent.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
// Touch and tablet events count as mouse input, so they are dropped the same way.
bool IsMouseInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease: return true;
    default: return false;
    }
}

bool IsKeyInput(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::Shortcut;
}
}  // namespace

CFinalRenderGuard::CFinalRenderGuard(CDialog& dialog) : m_dialog(dialog) {}

CFinalRenderGuard::~CFinalRenderGuard()
{
    // The filter is still installed only while a Begin is unmatched.
    if (m_depth > 0)
        QCoreApplication::instance()->removeEventFilter(this);
}

void CFinalRenderGuard::Begin()
{
    // Installed only while needed: the dialog's ordinary input costs nothing extra.
    if (m_depth++ == 0)
        QCoreApplication::instance()->installEventFilter(this);
}

void CFinalRenderGuard::End()
{
    // An End without a Begin does nothing, and inner Ends only count down.
    if (m_depth == 0 || --m_depth > 0)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    std::vector<HeldNotification> held;
    // The list is taken out first, leaving m_held empty for the next Begin.
    held.swap(m_held);
    // A sender destroyed meanwhile leaves a null QPointer and its notification is dropped. The
    // rest are posted in arrival order, so they reach the dialog after End returns.
    for (const HeldNotification& notification : held)
        if (notification.sender)
            QCoreApplication::postEvent(&m_dialog,
                                        new CHScrollEvent(notification.sender, notification.code, notification.value));
}

bool CFinalRenderGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_dialog && event->type() == CHScrollEvent::EventType()) {
        const auto* scroll = static_cast<const CHScrollEvent*>(event);
        m_held.push_back({scroll->Sender(), scroll->Code(), int(scroll->Value())});
        // Returning true stops the event, so the dialog only handles it once End posts it again.
        return true;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // Objects that are not widgets pass through untouched.
    return widget && IsDroppedInput(*widget, *event);
}

bool CFinalRenderGuard::IsDroppedInput(const QWidget& widget, const QEvent& event) const
{
    const bool mouse = IsMouseInput(event.type());
    if (!mouse && !IsKeyInput(event.type()))
        return false;
    if (!IsDialogWindow(widget))
        return false;
    // Clicks on the frame's caption and close box, and on Close: the close waits for the save.
    const bool click = event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonRelease ||
                       event.type() == QEvent::MouseButtonDblClick;
    // Caption and close-box clicks land on the dialog widget itself. Key input on these targets is
    // still dropped; only clicks pass.
    const bool frameOrClose = &widget == &m_dialog || &widget == m_dialog.GetDlgItem(IDCANCEL);
    return !(click && frameOrClose);
}

bool CFinalRenderGuard::IsDialogWindow(const QWidget& widget) const
{
    // Walks up the parent chain: the dialog reached first means the widget is inside it, while a
    // modal window reached first claims the widget for itself.
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        if (w == &m_dialog)
            return true;
        // A message or a progress window opened over the dialog.
        if (w->isWindow() && w->isModal())
            return false;
    }
    return false;
}
