/*
 * Keeps a control's dialog id, kind and style bits as dynamic properties on its QWidget, read back
 * by the matching getters. Missing properties read as 0, except the kind, which falls back to
 * ControlKind::Custom.
 */
#include "platform/qt/ControlProperties.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kIdProperty = "halvoraCtrlId";
constexpr const char* kKindProperty = "halvoraCtrlKind";
constexpr const char* kStyleProperty = "halvoraStyle";
constexpr const char* kExStyleProperty = "halvoraExStyle";
}  // namespace

void SetDlgCtrlID(QWidget* widget, int id) { widget->setProperty(kIdProperty, id); }

int GetDlgCtrlID(const QWidget* widget)
{
    // A null widget gives 0; the other functions here need a non-null widget.
    return widget ? widget->property(kIdProperty).toInt() : 0;
}

void SetControlKind(QWidget* widget, ControlKind kind)
{
    widget->setProperty(kKindProperty, static_cast<int>(kind));
}

ControlKind GetControlKind(const QWidget* widget)
{
    const QVariant kind = widget->property(kKindProperty);
    // The kind is stored as an int and cast back to ControlKind.
    return kind.isValid() ? static_cast<ControlKind>(kind.toInt()) : ControlKind::Custom;
}

void SetWindowStyle(QWidget* widget, unsigned style, unsigned exStyle)
{
    widget->setProperty(kStyleProperty, style);
    widget->setProperty(kExStyleProperty, exStyle);
}

unsigned GetWindowStyle(const QWidget* widget) { return widget->property(kStyleProperty).toUInt(); }

unsigned GetWindowExStyle(const QWidget* widget) { return widget->property(kExStyleProperty).toUInt(); }
