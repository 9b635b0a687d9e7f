/*
 * Implements the skinned edit, a styled QLineEdit with two jobs. When linked to a slider, it turns
 * the text the user types into a slider position on each user edit. When the template marks it
 * read-only, it drops keyboard, mouse and input-method events but stays editable to Qt. LinkSlider
 * and LinkSliderFloat only store the link. UpdateLinkedSlider does the conversion and runs on
 * every textEdited signal, which Qt emits for user edits only, so text the program sets does not
 * move the slider.
 */
#include "ui/SkinEdit.h"

#include "platform/qt/ControlProperties.h"
#include "platform/qt/WinConstants.h"
#include "ui/SkinSlider.h"

#include <QKeyEvent>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
// Saturates before truncating toward zero, because casting an out-of-range double to int is
// undefined. NaN fails the first test and gives INT_MIN. Example: 3.9 gives 3, -3.9 gives -3, 1e12
// gives INT_MAX.
int TruncToInt(double value)
{
    if (!(value > INT_MIN))
        return INT_MIN;
    if (value >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(std::trunc(value));
}
}  // namespace

CSkinEdit::CSkinEdit(QWidget* parent) : QLineEdit(parent)
{
    // No padding: a row's "19.10" fits its narrow edit. Disabled, greyed as a disabled slider is.
    setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(%1, %2, %3); color: black; "
                                 "border: 1px solid black; padding: 0px; }"
                                 "QLineEdit:disabled { background-color: rgb(128, 135, 151); "
                                 "color: rgb(92, 97, 105); border: 1px solid rgb(155, 158, 170); }")
                      .arg(GetRValue(m_crBack))
                      .arg(GetGValue(m_crBack))
                      .arg(GetBValue(m_crBack)));
    // Every edit the user makes moves the slider, deletions included.
    connect(this, &QLineEdit::textEdited, this, &CSkinEdit::UpdateLinkedSlider);
}

void CSkinEdit::PreSubclassWindow()
{
    resize(width() - 2, height() - 3);
    const unsigned style = GetWindowStyle(this);
    if (style & ES_CENTER)
        setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (style & ES_RIGHT)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (style & ES_READONLY) {
        m_bReadOnly = true;
        // The widget stays editable to Qt, so it keeps the normal edit look; the event overrides
        // below block the input instead.
        setReadOnly(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        setAcceptDrops(false);
        setCursor(Qt::ArrowCursor);
    }
}

void CSkinEdit::LinkSlider(CSkinSlider* slider, double scale, int offset)
{
    m_pSlider = slider;
    m_dScale = scale;
    m_nOffset = offset;
    m_bFloatInput = false;
}

void CSkinEdit::LinkSliderFloat(CSkinSlider* slider, double multiplier, int offset)
{
    m_pSlider = slider;
    m_dScale = multiplier;
    m_nOffset = offset;
    m_bFloatInput = true;
}

void CSkinEdit::UpdateLinkedSlider()
{
    if (!m_pSlider)
        return;
    const QByteArray bytes = text().toLatin1();
    // atoi / atof rules: leading blanks, then as many characters as form a number.
    const double value = m_bFloatInput ? std::strtod(bytes.constData(), nullptr)
                                       : static_cast<double>(std::strtol(bytes.constData(), nullptr, 10));
    // Example: a float link with multiplier 10 and offset 0 turns "2.5" into 25; an integer link
    // with scale 1 turns " 12abc" into 12. Text with no number reads as 0, so the slider goes to
    // the offset. SetPosAndNotify notifies the dialog but does not rewrite this edit's text.
    m_pSlider->SetPosAndNotify(TruncToInt(value * m_dScale + m_nOffset));
}

void CSkinEdit::keyPressEvent(QKeyEvent* event)
{
    // A read-only edit accepts and drops key events, so nothing is typed and the key does not
    // travel on to the dialog.
    if (m_bReadOnly) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CSkinEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (m_bReadOnly) {
        event->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

void CSkinEdit::mousePressEvent(QMouseEvent* event)
{
    if (!m_bReadOnly)
        QLineEdit::mousePressEvent(event);
}

void CSkinEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_bReadOnly)
        QLineEdit::mouseDoubleClickEvent(event);
}

void CSkinEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!m_bReadOnly)
        QLineEdit::inputMethodEvent(event);
}
