#pragma once
// What the user is told when a file does not open: the file is named, and the words say
// whether it could not be read at all, is not an HDR image, or needs more memory than there is.
// Never a reader's internal code or exception text.

#include <QString>

enum class OpenFailure { Unreadable, NotHdr, OutOfMemory };

QString OpenFailureMessage(OpenFailure failure, const QString& path);

// A file that did not open: Unreadable when path is no file that can be read, NotHdr otherwise.
OpenFailure UnopenedFileFailure(const QString& path);
