/*
 * Reads an HDR file on a worker while a progress window waits, and hands the pixels to the
 * caller's picture only after a complete read. The worker lambda reads into its own
 * DocumentPixels. The finishing lambda turns that into an outcome and moves good pixels into a
 * local picture. The wait ends once the outcome is set or Cancel is pressed; a cancelled wait
 * yields kCancelled and leaves the destination untouched.
 */
#include "app/DocumentRead.h"

#include "image/HdrImage.h"
#include "platform/kit/KitError.h"
#include "platform/qt/ReadBeside.h"
#include "ui/TaskProgressDlg.h"

#include <QFile>

#include <optional>
#include <string>

namespace {
std::function<void()>& ReadHook()
{
    // A function-local static, so the hook exists on first use; tests replace it through
    // SetDocumentReadHookForTests.
    static std::function<void()> hook;
    return hook;
}

struct DocumentPixels {
    CHdrImage hdr;
    int result = KIT_ERR_MEMORY;  // what a read that ran out of memory hands over
};

// The readers' own contract: 0 read, KIT_ERR_MEMORY out of memory, anything else unreadable.
DocumentReadOutcome OutcomeOf(const DocumentPixels& read)
{
    // A zero result still counts as a failure when the picture has no width or height; for
    // example, result 0 with width 0 gives kFailed.
    if (read.result == 0 && read.hdr.GetWidth() > 0 && read.hdr.GetHeight() > 0)
        return DocumentReadOutcome::kRead;
    return read.result == KIT_ERR_MEMORY ? DocumentReadOutcome::kOutOfMemory : DocumentReadOutcome::kFailed;
}
}  // namespace

void SetDocumentReadHookForTests(std::function<void()> hook)
{
    ReadHook() = std::move(hook);
}

DocumentReadOutcome ReadDocumentBeside(const QString& path, CHdrImage& into)
{
    const std::string file = QFile::encodeName(path).toStdString();
    // The extension test ignores case, so "Photo.KRV" goes to the KRV reader; every other name
    // goes to the Radiance reader.
    const bool krv = path.right(4).toLower() == QLatin1String(".krv");
    const float exposure = into.GetExposure(), gamma = into.GetGamma();

    CTaskProgressDlg progress(QStringLiteral("Loading HDR file"));
    progress.Create(nullptr);
    progress.SetRange(0, 1000);
    progress.SetStatus(path);
    // Copied here, so the worker lambda captures its own copy rather than the shared static.
    const std::function<void()> hook = ReadHook();
    std::optional<DocumentReadOutcome> outcome;
    // Held here until the wait is over: events run while it lasts, and none may see `into`
    // half replaced.
    CHdrImage readPicture;
    CReadBeside read;
    read.Start<DocumentPixels>(
        [file, krv, exposure, gamma, hook](DocumentPixels& pixels) {
            if (hook)
                hook();
            pixels.hdr.SetExposure(exposure);
            pixels.hdr.SetGamma(gamma);
            pixels.result = krv ? pixels.hdr.ReadKrv(file) : pixels.hdr.ReadRadiance(file);
        },
        [&outcome, &readPicture](DocumentPixels& pixels) {
            // Setting the outcome is what makes the wait predicate below true and ends the wait.
            outcome = OutcomeOf(pixels);
            if (*outcome != DocumentReadOutcome::kRead)
                return;
            const int width = pixels.hdr.GetWidth(), height = pixels.hdr.GetHeight();
            readPicture.AdoptPixels(pixels.hdr.ReleasePixels(), width, height);
            readPicture.SetExposure(pixels.hdr.GetExposure());
            readPicture.SetGamma(pixels.hdr.GetGamma());
        });
    // A false return from WaitUntil counts as Cancel; the outcome is then overwritten with
    // kCancelled and `into` is skipped below.
    if (!progress.WaitUntil([&outcome] { return outcome.has_value(); }, [&read] { return read.Progress(); })) {
        read.Cancel();
        outcome = DocumentReadOutcome::kCancelled;
    }
    progress.DestroyWindow();
    if (*outcome == DocumentReadOutcome::kRead) {
        const int width = readPicture.GetWidth(), height = readPicture.GetHeight();
        into.AdoptPixels(readPicture.ReleasePixels(), width, height);
        into.SetExposure(readPicture.GetExposure());
        into.SetGamma(readPicture.GetGamma());
    }
    return *outcome;
}
