#pragma once
// Opens a web page in the desktop's browser. Only http and https addresses leave the program,
// and never through a command string. Returns a value above 32 on success, 0 when refused or
// when no browser took it.

#include <QString>

unsigned OpenUrl(const QString& url);
