/*
 * Parses dialog field text as a number that must make up the whole text. strtol or strtod must
 * consume something and leave only blanks after it, and values out of range or not finite fail.
 * ExchangeInt and ExchangeDouble read a field by id through one shared template, and on failure
 * FailField warns and puts the focus on the field.
 */
#include "ui/DataExchange.h"

#include "platform/base/MessageBox.h"
#include "platform/qt/Dialog.h"
#include "platform/qt/WindowText.h"

#include <QLineEdit>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
// Only spaces and tabs may follow the number: "12 " passes, "12a" fails. strtol and strtod skip
// leading blanks themselves.
bool OnlyBlanksFrom(const char* rest)
{
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    return *rest == '\0';
}
}  // namespace

std::optional<int> ParseDialogInt(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* start = bytes.constData();
    char* end = nullptr;
    // Reset first, because strtol sets errno only on overflow.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    // The int bounds matter where long is wider: "3000000000" fits a 64-bit long but fails here.
    if (end == start || !OnlyBlanksFrom(end) || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return int(value);
}

std::optional<double> ParseDialogDouble(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* start = bytes.constData();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // strtod accepts "nan" and "inf", and overflow yields an infinity; isfinite rejects all of
    // these.
    if (end == start || !OnlyBlanksFrom(end) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void FailField(CDialog* dialog, int id, const char* message)
{
    AfxMessageBox(message, MB_OK | MB_ICONWARNING);
    if (QWidget* field = dialog->GetDlgItem(id)) {
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

namespace {
// The field's text through parse; the standard message and the focus when it is no number.
template <typename T>
std::optional<T> ExchangeNumber(CDialog* dialog, int id, std::optional<T> (*parse)(const QString&),
                                const char* message)
{
    const QWidget* field = dialog->GetDlgItem(id);
    // A missing field yields nothing, with no message.
    if (!field)
        return std::nullopt;
    const std::optional<T> value = parse(GetWindowText(field));
    if (!value)
        FailField(dialog, id, message);
    return value;
}
}  // namespace

std::optional<int> ExchangeInt(CDialog* dialog, int id)
{
    return ExchangeNumber(dialog, id, &ParseDialogInt, "Please enter an integer.");
}

std::optional<double> ExchangeDouble(CDialog* dialog, int id)
{
    return ExchangeNumber(dialog, id, &ParseDialogDouble, "Please enter a number.");
}
