#pragma once
// Dialog data exchange of numbers as the framework does it: the whole text must be the number
// (blanks around it allowed); otherwise the standard message, the focus on the field, and the
// caller keeps the dialog open.

#include <QString>

#include <optional>

class CDialog;

std::optional<int> ParseDialogInt(const QString& text);
// Finite numbers only: "nan" and "inf" are not numbers a field can hold.
std::optional<double> ParseDialogDouble(const QString& text);

// The field's value, or nothing after "Please enter an integer." / "Please enter a number."
// with the focus on the field (and its text selected).
std::optional<int> ExchangeInt(CDialog* dialog, int id);
std::optional<double> ExchangeDouble(CDialog* dialog, int id);

// Shows a message about a field's value and gives it the focus with its text selected.
void FailField(CDialog* dialog, int id, const char* message);
