#include "ui/PictureReadBeside.h"

#include "platform/kit/KitError.h"
#include "platform/qt/ReadBeside.h"
#include "ui/TaskProgressDlg.h"

#include <QFile>

#include <optional>

namespace {
struct LoadedPicture {
    CBitmapImage picture;
    int code = KIT_ERR_MEMORY;  // what a read that ran out of memory hands over
};
}  // namespace

int LoadPictureBeside(const QString& title, const std::string& path, CBitmapImage& into, QWidget* owner)
{
    CTaskProgressDlg progress(title);
    progress.Create(owner);
    progress.SetRange(0, 1000);
    progress.SetStatus(QFile::decodeName(path.c_str()));
    std::optional<int> code;
    // Held here until the wait is over: events run while it lasts, and none may see `into`
    // half replaced.
    CBitmapImage loaded;
    CReadBeside read;
    read.Start<LoadedPicture>([path](LoadedPicture& result) { result.code = result.picture.Load(path); },
                              [&code, &loaded](LoadedPicture& result) {
                                  code = result.code;
                                  if (result.code == KIT_OK)
                                      loaded.AdoptLoaded(result.picture);
                              });
    if (!progress.WaitUntil([&code] { return code.has_value(); }, [&read] { return read.Progress(); })) {
        read.Cancel();
        code = KIT_ERR_CANCELLED;
    }
    progress.DestroyWindow();
    if (*code == KIT_OK)
        into.AdoptLoaded(loaded);
    return *code;
}
