/*
 * Runs measure on a CReadBeside worker while a progress window waits on the calling side. The
 * worker appends one picture and one brightness per index, reports progress in thousandths and
 * stops early when the read is cancelled. The finish callback moves the result into measured; the
 * waiting side copies it out only when the wait finished and every index was measured.
 */
#include "create/dialog/BrightnessMeasureBeside.h"

#include "platform/base/ReadCancel.h"
#include "platform/qt/ReadBeside.h"
#include "ui/TaskProgressDlg.h"

#include <optional>

bool MeasureBrightnessBeside(const QString& title, std::size_t count,
                             std::function<int(std::size_t, CBitmapImage&)> measure, QWidget* owner,
                             MeasuredPictures& out)
{
    CTaskProgressDlg progress(title);
    progress.Create(owner);
    progress.SetRange(0, 1000);
    std::optional<MeasuredPictures> measured;
    CReadBeside read;
    read.Start<MeasuredPictures>(
        [measure = std::move(measure), count](MeasuredPictures& result) {
            const std::shared_ptr<CReadCancel> cancel = CurrentReadCancel();
            for (std::size_t i = 0; i < count; ++i) {
                if (cancel && cancel->Cancelled())
                    return;
                result.pictures.push_back(std::make_unique<CBitmapImage>());
                result.brightness.push_back(measure(i, *result.pictures.back()));
                if (cancel)
                    cancel->ReportProgress(int(1000 * (i + 1) / count));
            }
        },
        [&measured](MeasuredPictures& result) { measured = std::move(result); });
    // When the wait does not finish, the read is cancelled and `out` is left untouched.
    const bool finished =
        progress.WaitUntil([&measured] { return measured.has_value(); }, [&read] { return read.Progress(); });
    if (!finished)
        read.Cancel();
    progress.DestroyWindow();
    // A read that ran out of memory hands over an empty result.
    if (!finished || measured->brightness.size() != count)
        return false;
    out = std::move(*measured);
    return true;
}
