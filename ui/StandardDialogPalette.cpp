/*
 * Builds one QPalette from the skin's COLORREF constants and gives it to a dialog and to the popup
 * windows of its combo boxes and completers, because those popups are separate windows that do not
 * inherit the dialog's palette.
 */
#include "ui/StandardDialogPalette.h"

#include "ui/SkinPalette.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QCompleter>

QPalette StandardDialogPalette()
{
    // COLORREF keeps red, green and blue in separate bytes, and the Get?Value macros take each one
    // out for QColor.
    const auto color = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    QPalette palette;
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Mid})
        palette.setColor(role, color(SkinPalette::kPanel));
    for (auto role : {QPalette::Base, QPalette::AlternateBase, QPalette::ToolTipBase})
        palette.setColor(role, color(SkinPalette::kEditBack));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, color(SkinPalette::kBlack));
    palette.setColor(QPalette::Light, color(SkinPalette::kFrameOuter));
    palette.setColor(QPalette::Dark, color(SkinPalette::kFrameInner));
    palette.setColor(QPalette::Highlight, color(SkinPalette::kSelection));
    palette.setColor(QPalette::HighlightedText, color(SkinPalette::kWhite));
    // setColor without a group sets every group, so only the disabled text roles differ here:
    // greyed text uses the inner frame colour.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, color(SkinPalette::kFrameInner));
    return palette;
}

void ApplyStandardDialogPalette(QWidget* dialog)
{
    const QPalette palette = StandardDialogPalette();
    dialog->setPalette(palette);
    for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
        // A combo's list view sits in its own popup window, so the window and the view each get
        // the palette.
        combo->view()->window()->setPalette(palette);
        combo->view()->setPalette(palette);
    }
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        completer->popup()->setPalette(palette);
}
