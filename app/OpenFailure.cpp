/*
 * Builds the text shown when a file does not open, and picks the kind of failure by looking at the
 * path again. For an unreadable file the text adds the platform's reason, but only while the file
 * still cannot be read.
 */
#include "app/OpenFailure.h"

#include "platform/base/FileFailure.h"
#include "platform/base/RegularFile.h"

#include <QDir>
#include <QFileInfo>

namespace {
// ": <why>" for a file that cannot be opened for reading ("" when it now can).
QString UnreadableReason(const QString& path)
{
    // Checked again now, so no stale reason from LastFileFailure is appended when the file has
    // since become readable.
    if (IsReadableRegularFile(path.toStdString()))
        return {};
    const FileFailure& failure = LastFileFailure();
    return QStringLiteral(": ") + QString::fromStdString(FileProblemText(failure.problem, failure.error));
}
}  // namespace

QString OpenFailureMessage(OpenFailure failure, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (failure) {
    case OpenFailure::Unreadable: return QStringLiteral("Can't open file:\n") + file + UnreadableReason(path);
    case OpenFailure::OutOfMemory:
        return QStringLiteral("Not enough memory\nThere is not enough memory to open\n") + file;
    case OpenFailure::NotHdr:
    // Any value not listed above falls back to the not-an-HDR text.
    default:
        return QStringLiteral("Not an HDR image\nThis file is not a Radiance HDR (.hdr) or KORVA Compressed "
                              "(.krv) image, or it is damaged:\n") +
               file;
    }
}

OpenFailure UnopenedFileFailure(const QString& path)
{
    const QFileInfo info(path);
    // A readable regular file that still failed to open is blamed on its content. A missing path,
    // a directory or an unreadable file is reported as Unreadable.
    return info.isFile() && info.isReadable() ? OpenFailure::NotHdr : OpenFailure::Unreadable;
}
