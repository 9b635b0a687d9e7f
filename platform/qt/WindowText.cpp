/*
 * Sends window text to whichever Qt property shows it for the widget's kind. The text as given is
 * also kept in a dynamic property, so GetWindowText can return it even where the visible text was
 * changed, as for a label whose mnemonics were stripped. Buttons and line edits are read back from
 * their own text instead.
 */
#include "platform/qt/WindowText.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/WinConstants.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

namespace {
constexpr const char* kRawTextProperty = "halvoraWindowText";
}

QString StripMnemonics(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An '&' followed by another character is skipped and that character is copied as is, so
        // "&&" gives "&" and "&S" gives "S"; a lone '&' at the end is dropped.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

void SetWindowText(QWidget* widget, const QString& text)
{
    if (!widget)
        return;
    // This is set before the branches, so the property holds the unchanged string whichever branch
    // runs.
    widget->setProperty(kRawTextProperty, text);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const bool noPrefix = GetWindowStyle(widget) & SS_NOPREFIX;
        label->setText(noPrefix ? text : StripMnemonics(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
        // As a Windows edit does: a narrow edit shows the start of its new text, not the end.
        edit->setCursorPosition(0);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable()) {
        combo->setEditText(text);
    } else {
        widget->setWindowTitle(text);
    }
}

QString GetWindowText(const QWidget* widget)
{
    if (!widget)
        return {};
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    // Labels, group boxes, combo boxes and plain windows answer from the stored text; a widget
    // never passed to SetWindowText falls back to its window title.
    const QVariant raw = widget->property(kRawTextProperty);
    if (raw.isValid())
        return raw.toString();
    return widget->windowTitle();
}
